// Control by handle, id and target: complete, kill, rewind, restart, pause, play.
#include <gtest/gtest.h>

#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

using TweenControl = TweenWorld;

// Completes a tween still inside its five-second delay. OnStart and OnStepComplete stay silent
// even though the start and three cycles are skipped, and a second Complete returns false because
// the first one ended the tween.
TEST_F(TweenControl, CompleteJumpsToTheEndWithUpdateAndCompleteCallbacksOnly) {
    Tween t = ValueTo(10.0f, 1.0f).SetLoops(3, LoopType::Incremental).SetDelay(5.0f);
    t.OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { log.push_back("update"); })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    Step(0.25f);
    EXPECT_TRUE(t.Complete()) << "completes even during its delay";
    // Incremental loops carry on from where the last cycle ended, so three cycles of 10 go 0, 10,
    // 20, 30.
    EXPECT_EQ(value, 30.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.Complete());
}

// With endless loops there is no final value to jump to, so Complete must leave the tween running
// and its value untouched.
TEST_F(TweenControl, CompletingAnEndlessTweenDoesNothingAndKillWithCompleteJustKills) {
    int completes = 0, kills = 0;
    Tween t = ValueTo(10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).SetId("pulse");
    t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Step(0.25f);
    const float before = value;
    EXPECT_FALSE(t.Complete());
    EXPECT_EQ(tweens.Complete("pulse"), 0) << "not counted";
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(value, before);
    // Now 0.5 s into the first one-second cycle, where the yoyo is still rising. A step past 1 s
    // would turn it back and could break the comparison with the earlier value.
    Step(0.25f);
    EXPECT_GT(value, before) << "still running";
    // The true argument asks for completion before the kill. Here only OnKill fires, yet the tween
    // still counts as one killed.
    EXPECT_EQ(tweens.Kill("pulse", true), 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());

    // A finite tween killed with complete reaches its end first.
    value = 0.0f;
    // No Step runs before the kill, so the 4 can only come from the completion that Kill performs.
    ValueTo(4.0f, 1.0f).SetId("finite").OnComplete([&] { ++completes; });
    EXPECT_EQ(tweens.Kill("finite", true), 1);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenControl, KillStopsWhereItIsAndTheHandleReadsNoneEvenAfterItsSlotIsReused) {
    int completes = 0;
    Tween t = ValueTo(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Step(0.5f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t);
    // Long enough to reach the end had the tween survived: 0.5 s played plus 1 s exceeds its
    // one-second duration.
    Step(1.0f);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(completes, 0);
    // The freed slot goes to the next tween; the old handle must not reach it.
    float other = 0.0f;
    Tween next = tweens.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    // If the stale handle reached the reused slot, Complete or Kill would end the new tween and
    // Pause would stop it; the two checks on next would catch either.
    t.Complete();
    t.Kill();
    t.Pause();
    EXPECT_TRUE(next.IsActive());
    EXPECT_TRUE(next.IsPlaying());
    EXPECT_FALSE(t == next);
}

TEST_F(TweenControl, RewindGoesBackIncludingTheDelayPausedAndRestartReplays) {
    int completes = 0;
    Tween t = ValueTo(8.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(2, LoopType::Yoyo);
    t.OnComplete([&] { ++completes; });
    Step(0.25f, 5);  // 0.5 delay + 0.75 into the first cycle
    // 0.75 of the first cycle towards 8 is 6.
    EXPECT_FLOAT_EQ(value, 6.0f);
    t.Rewind();
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(t.IsPlaying());
    // One second would outlast the 0.5 s delay and move the value if the tween were playing.
    Step(0.25f, 4);
    EXPECT_EQ(value, 0.0f) << "rewound tweens stay paused";
    t.Restart();
    Step(0.25f, 2);
    EXPECT_EQ(value, 0.0f) << "the delay is waited again";
    // The two steps before used up the delay, so this one plays a quarter of the first cycle: 8 x
    // 0.25 = 2.
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_EQ(completes, 0);

    // A rewound from-tween goes back to its from-value.
    value = 1.0f;
    Tween from = ValueTo(5.0f, 1.0f).From();
    // The first tween is still playing on the same value, so the check follows Rewind directly,
    // with no Step between.
    Step(0.5f);
    from.Rewind();
    EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenControl, PauseAndPlayByHandleAndId) {
    Tween t = ValueTo(1.0f, 1.0f).SetEase(Ease::Linear).SetId(42);
    Step(0.25f);
    t.Pause();
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    // The count covers only tweens whose state changes, not every tween with the id.
    EXPECT_EQ(tweens.Pause(42), 0) << "already paused";
    EXPECT_EQ(tweens.Play(42), 1);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    t.TogglePause();
    EXPECT_FALSE(t.IsPlaying());
    // Goto moves a paused tween without resuming it; passing true, as below, makes it play on from
    // the new position, 0.25 + 0.25 = 0.5.
    t.Goto(0.75f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_FALSE(t.IsPlaying());
    t.Goto(0.25f, true);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenControl, ByIdAndByTargetReachTheirTweensAndReturnTheCount) {
    SceneNode& a = MakeNode("A");
    SceneNode& b = MakeNode("B");
    struct Owner : Component {};
    Owner& owner = a.Object().AddComponent<Owner>();
    tweens.LocalMoveX(a, 5.0f, 1.0f).SetId("resetError");
    tweens.Scale(a, 2.0f, 1.0f);
    tweens.LocalMoveX(b, 5.0f, 1.0f).SetId("resetError");
    tweens.ScaleY(b, 3.0f, 1.0f).SetId(7);
    ValueTo(1.0f, 1.0f).SetTarget(&owner).SetId("7");  // a pointer stands for its object; "7" is not 7
    Step(0.25f);
    EXPECT_EQ(tweens.TweenCount(a), 2);
    EXPECT_EQ(tweens.TweenCount(&b), 2);
    EXPECT_EQ(tweens.TweenCount(a.Object()), 0) << "the object and its node are different targets";
    EXPECT_EQ(tweens.TweenCount("resetError"), 2);
    EXPECT_EQ(tweens.TweenCount(7), 1);
    EXPECT_TRUE(tweens.IsTweening("7"));
    EXPECT_FALSE(tweens.IsTweening("unknown"));

    // Complete by id: both shakes of the id settle at their ends.
    EXPECT_EQ(tweens.Complete("resetError"), 2);
    EXPECT_EQ(a.LocalPosition().x, 5.0f);
    EXPECT_EQ(b.LocalPosition().x, 5.0f);
    // Completed tweens are gone, so the id matches nothing now and node A keeps only its scale
    // tween, which is why Rewind and Restart by target return 1.
    EXPECT_EQ(tweens.Complete("resetError"), 0);

    // Rewind by target: back to the start, paused.
    EXPECT_EQ(tweens.Rewind(a), 1);
    EXPECT_EQ(a.LocalScale(), Vec3(1.0f));
    Step(0.25f);
    EXPECT_EQ(a.LocalScale(), Vec3(1.0f));
    EXPECT_EQ(tweens.Restart(a), 1);
    Step(0.25f);
    EXPECT_GT(a.LocalScale().x, 1.0f);

    // Kill by integer id, by target (the component), then everything.
    EXPECT_EQ(tweens.Kill(7), 1);
    EXPECT_EQ(tweens.Kill(Ref<Owner>(owner)), 1) << "a Ref stands for its object";
    EXPECT_EQ(tweens.Kill(owner), 0);
    Tween loose = ValueTo(2.0f, 5.0f);
    EXPECT_EQ(tweens.Kill(Ref<Owner>()), 0) << "a none Ref matches nothing, not the untargeted tweens";
    EXPECT_EQ(tweens.Kill(static_cast<SceneNode*>(nullptr)), 0);
    EXPECT_TRUE(loose.IsActive());
    loose.Kill();
    // What remains is the restarted scale tween on node A.
    EXPECT_EQ(tweens.ActiveCount(), 1);
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(tweens.Kill("never used"), 0);
}

}  // namespace
}  // namespace tween_tests
