#include "AnimFixture.h"

using animtest::AnimWorld;
using animtest::Heard;

TEST_F(AnimWorld, TriggersWaitForTheirTransitionAndAreConsumedByIt) {
    // "Stop" only leads out of Wave: set in Rest it waits.
    animator->SetTrigger("Stop");
    Step(3);
    EXPECT_EQ(State(), "Rest");
    EXPECT_TRUE(animator->IsTriggerSet("Stop"));

    animator->SetTrigger("Go");
    Step();
    EXPECT_EQ(State(), "Wave");
    EXPECT_FALSE(animator->IsTriggerSet("Go")) << "taking the transition consumes its trigger";
    Step();
    EXPECT_EQ(State(), "Rest") << "the waiting Stop fires as soon as its state is reached";
    EXPECT_FALSE(animator->IsTriggerSet("Stop"));

    animator->SetTrigger("Go");
    animator->ResetTrigger("Go");
    Step(5);
    EXPECT_EQ(State(), "Rest") << "a reset trigger fires nothing";
}

TEST_F(AnimWorld, BoolsAndIntsKeepTheirValuesUnlessAStateResetsThemOnEntry) {
    animator->SetBool("Calm", true);
    animator->SetInteger("Level", 2);
    animator->SetBool("Busy", true);
    Step();
    EXPECT_EQ(State(), "Hold");
    EXPECT_FALSE(animator->GetBool("Busy")) << "Hold sets Busy back to false when entered";
    EXPECT_TRUE(animator->GetBool("Calm"));
    EXPECT_EQ(animator->GetInteger("Level"), 2);
    // Hold runs out (exit 0.95 of 0.5 s) and does not come back: Busy stayed false.
    EXPECT_EQ(FramesUntilLeaving("Hold", 60), 29);
    EXPECT_EQ(State(), "Rest");
    Step(40);
    EXPECT_EQ(State(), "Rest");
    EXPECT_TRUE(animator->GetBool("Calm"));

    // Int conditions: "Level > 2".
    for (auto [level, expected] : {std::pair{2, "Rest"}, {3, "High"}}) {
        animator->SetInteger("Level", level);
        Step();
        EXPECT_EQ(State(), expected) << "Level " << level;
    }
}

TEST_F(AnimWorld, UnknownNamesAndWrongTypesAreReportedAndChangeNothing) {
    animator->SetTrigger("Jump");
    animator->SetBool("Go", true);
    animator->SetInteger("Busy", 4);
    animator->Play("Nowhere", 0, 0.5f);
    Step(2);
    EXPECT_EQ(State(), "Rest");
    EXPECT_FALSE(animator->IsTriggerSet("Go"));
    EXPECT_EQ(game->Log().Count("no parameter 'Jump'"), 1);
    EXPECT_EQ(game->Log().Count("'Go' is a trigger, not a bool"), 1);
    EXPECT_EQ(game->Log().Count("'Busy' is a bool, not a int"), 1);
    EXPECT_EQ(game->Log().Count("no state 'Nowhere'"), 1);
}

TEST_F(AnimWorld, EventsFireOncePerCrossingOfEveryLoopAtAnySpeed) {
    struct Case {
        float speed;
        float seconds;
        int steps;  // loop crossings of 0.25 and 0.75 inside speed x seconds turns
    };
    // 0.1 crawls: 30 s play three turns. 100 passes more than one turn per frame.
    const Case cases[] = {
        {1.0f, 3.02f, 6}, {0.1f, 30.1f, 6}, {3.7f, 2.0f, 15}, {100.0f, 1.0f, 200}, {0.0f, 2.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        animator->Play("Wave", 0, 0.0f);
        animator->speed = c.speed;
        listener->heard.clear();
        game->StepSeconds(c.seconds);
        ASSERT_EQ(int(listener->heard.size()), c.steps);
        for (size_t i = 0; i < listener->heard.size(); ++i)
            EXPECT_EQ(listener->heard[i], (Heard{"Step", i % 2 == 0 ? 1 : 2})) << "event " << i;
    }
}

TEST_F(AnimWorld, EventsReachEveryEnabledComponentOfTheObjectEvenPastAFailingOne) {
    listener->throws = true;
    auto& second = puppet->AddComponent<animtest::Listener>();
    auto& off = puppet->AddComponent<animtest::Listener>();
    off.SetEnabled(false);
    auto& child = arm->AddComponent<animtest::Listener>();
    animator->Play("Wave", 0, 0.2f);
    Step(4);  // crosses 0.25
    EXPECT_EQ(listener->heard, (std::vector<Heard>{{"Step", 1}}));
    EXPECT_EQ(second.heard, (std::vector<Heard>{{"Step", 1}}));
    EXPECT_TRUE(off.heard.empty());
    EXPECT_TRUE(child.heard.empty()) << "events stay on the animator's own object";
    EXPECT_EQ(game->Log().Count("listener broke"), 1);
}

TEST_F(AnimWorld, AClipThatDoesNotLoopRaisesItsEventsOnce) {
    animator->SetBool("Busy", true);
    Step(40);
    EXPECT_EQ(listener->heard, (std::vector<Heard>{{"Done", 0}}));
}

TEST_F(AnimWorld, PlayJumpsToTheStateAtANormalisedTime) {
    animator->speed = 0.0f;  // frozen, so the pose shows exactly the point played
    struct Case {
        float at;
        float armX;
        std::vector<Heard> heard;
    };
    const Case cases[] = {{0.5f, 90.0f, {}}, {1.75f, 45.0f, {{"Step", 2}}}, {0.25f, 45.0f, {{"Step", 1}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at);
        listener->heard.clear();
        animator->Play("Wave", 0, c.at);
        Step(3);
        EXPECT_EQ(State(), "Wave");
        EXPECT_FLOAT_EQ(Time(), c.at);
        EXPECT_NEAR(ArmX(), c.armX, 0.01f);
        EXPECT_EQ(listener->heard, c.heard) << "an event right at the point played fires once";
    }
    // Play from any state, also one no transition leads to, and on "the first layer that has it".
    animator->Play("Hold", -1, 0.5f);
    Step();
    EXPECT_EQ(State(), "Hold");
    EXPECT_NEAR(ArmZ(), 45.0f, 0.01f);
}

TEST_F(AnimWorld, ExitTimeIsMetWhenThatMuchHasPlayedAndBelowOneEveryLoop) {
    // Hold (0.5 s, once) leaves at 0.95: on frame 29 (0.967), not on frame 28 (0.933).
    animator->Play("Hold", 0, 0.0f);
    EXPECT_EQ(FramesUntilLeaving("Hold", 60), 29);

    // Wave (1 s loop) leaves at 0.5 only while Calm: Calm coming true after the mark
    // waits for the next turn.
    animator->Play("Wave", 0, 0.0f);
    Step(36);  // 0.6
    animator->SetBool("Calm", true);
    Step();
    EXPECT_EQ(State(), "Wave");
    int frames = FramesUntilLeaving("Wave", 120);
    EXPECT_EQ(37 + frames, 90) << "left on the frame that crossed 1.5";
}

TEST_F(AnimWorld, CrossFadesBlendAndAnInterruptedFadeGoesOnFromThePoseShown) {
    animator->SetTrigger("Lift");
    Step(6);  // 0.1 of the 0.2 s fade from Rest (0) to Lift (90 about X)
    EXPECT_EQ(State(), "Lift");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(ArmX(), 45.0f, 8.0f);
    Step(7);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(ArmX(), 90.0f, 0.01f);

    // Rest again, then Lift, and half-way through the fade go on to Wave.
    animator->Play("Rest", 0, 0.0f);
    Step();
    animator->SetTrigger("Lift");
    Step(6);
    float before = ArmX();
    animator->SetTrigger("Go");
    Step();
    EXPECT_EQ(State(), "Wave");
    EXPECT_NEAR(ArmX(), before, 3.0f) << "no jump back to the pose the first fade left";
}

TEST_F(AnimWorld, LayersMoveTheirOwnBonesAndLeaveUnanimatedChannelsAlone) {
    arm->Node().SetLocalPosition({0.3f, 1.0f, 0.0f});
    animator->Play("Wave", 0, 0.5f);
    Step();
    EXPECT_EQ(State(1), "Blink");
    EXPECT_NEAR(eye->Node().LocalScale().y, 0.5f, 1e-5f) << "the second layer scales the eye";
    EXPECT_GT(ArmX(), 80.0f) << "and leaves the arm to the first";
    EXPECT_EQ(arm->Node().LocalPosition(), engine::Vec3(0.3f, 1.0f, 0.0f))
        << "no clip moves the arm's position";
}

TEST_F(AnimWorld, DisabledAnimatorsPauseAndDestroyedOnesLeaveTheSystem) {
    auto& system = game->Scene().Animators();
    animator->Play("Wave", 0, 0.0f);
    Step(6);
    EXPECT_EQ(system.Count(), 1u);
    animator->SetEnabled(false);
    Step(30);
    EXPECT_EQ(system.Count(), 0u);
    EXPECT_NEAR(Time(), 0.1f, 1e-4f);
    animator->SetEnabled(true);
    Step(6);
    EXPECT_NEAR(Time(), 0.2f, 1e-4f);

    // A handler that destroys the object stops the events of that frame. It counts what
    // it hears itself: the listener is gone with the object once the frame ends.
    struct Destroyer : engine::Component {
        int* heard = nullptr;
        void OnAnimationEvent(std::string_view, int) override {
            ++*heard;
            Scene().Destroy(Object());
        }
    };
    int heard = 0;
    puppet->AddComponent<Destroyer>().heard = &heard;
    animator->speed = 100.0f;  // many crossings in the next frame
    Step();
    EXPECT_EQ(heard, 1);
    Step();
    EXPECT_EQ(system.Count(), 0u);
}

TEST_F(AnimWorld, HandlersSeeThePoseOfTheFrameTheirEventFellIn) {
    struct Watcher : engine::Component {
        engine::SceneObject* arm = nullptr;
        float angle = -1.0f;
        void OnAnimationEvent(std::string_view, int) override {
            engine::Quat q = arm->Node().LocalRotation();
            angle = 2.0f * std::acos(std::min(1.0f, std::abs(q.w))) * engine::RAD2DEG;
        }
    };
    auto& watcher = puppet->AddComponent<Watcher>();
    watcher.arm = arm;
    animator->Play("Wave", 0, 0.21f);
    Step(3);  // 0.26: past the step at 0.25; the arm turns 180 degrees a second
    EXPECT_NEAR(watcher.angle, 46.8f, 0.1f);
}
