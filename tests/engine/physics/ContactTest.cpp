// Contact and trigger callbacks: enter, stay and exit, on both objects.
#include <regex>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

// Well-formed: every enter is followed by stays and then one exit; the last may stay open.
bool WellFormed(const std::string& seen, char enter, char stay, char exit) {
    // For 'E', 'S' and 'X' the pattern is ^(ES*X)*(ES*)?$, so "ESSXES" passes while "SX" and "EE"
    // fail. An empty log passes too, so callers also need to check the counts. The letters go into
    // the regex unescaped and must not be regex metacharacters.
    std::string pattern = std::string("^(") + enter + stay + "*" + exit + ")*(" + enter + stay + "*)?$";
    return std::regex_match(seen, std::regex(pattern));
}

TEST(Contact, BouncingBallEntersAndExitsAgainAndAgain) {
    PhysicsScene w;
    auto& ground = w.Ground(0.0f);
    ground.GetComponent<engine::Collider>()->SetBounciness(0.6f);
    auto& groundLog = ground.AddComponent<Callbacks>();
    auto& ball = w.Ball({0, 3, 0}, 0.5f);
    ball.GetComponent<engine::Collider>()->SetBounciness(0.6f);
    auto& ballLog = ball.AddComponent<Callbacks>();
    w.Seconds(5.0f);

    // Bounces, each a short contact, then a rest that stays.
    EXPECT_GE(ballLog.enters, 4) << ballLog.seen;
    EXPECT_EQ(ballLog.exits, ballLog.enters - 1) << ballLog.seen;
    EXPECT_TRUE(WellFormed(ballLog.seen, 'E', 'S', 'X')) << ballLog.seen;
    // A touching pair adds one letter per step, so fifty trailing stays mean an unbroken last
    // second of contact.
    EXPECT_TRUE(ballLog.seen.ends_with(std::string(50, 'S'))) << ballLog.seen;
    // The ground hears the same story.
    EXPECT_EQ(groundLog.seen, ballLog.seen);
    EXPECT_EQ(ballLog.triggerEnters + groundLog.triggerEnters, 0);
}

TEST(Contact, RestingBoxStaysEveryStepAsleepOrNot) {
    PhysicsScene w;
    w.Ground(0.0f);
    // A centre at 0.5 puts the bottom of this one-unit box exactly on the ground, so contact
    // starts in the very first step with no fall before it.
    auto& box = w.Box({0, 0.5f, 0});
    auto& log = box.AddComponent<Callbacks>();
    const int steps = 200;  // four seconds: the box falls asleep on the way
    w.Step(steps);
    EXPECT_TRUE(BodyOf(box).IsSleeping());
    // The first step gives the enter and the other 199 one stay each. A sleeping body that went
    // silent would cut the string short.
    EXPECT_EQ(log.seen, "E" + std::string(steps - 1, 'S'));
    // Waking it does not end the contact.
    BodyOf(box).WakeUp();
    w.Step(3);
    EXPECT_EQ(log.exits, 0);
    // 199 stays from the first run plus one for each of the three steps after waking make 202.
    EXPECT_EQ(log.stays, steps + 2);
}

TEST(Contact, ReportsTheOtherSideWithNormalsFacingEachReceiver) {
    PhysicsScene w;
    auto& ground = w.Ground(0.0f);
    auto& groundLog = ground.AddComponent<Callbacks>();
    auto& ball = w.Ball({0, 1.5f, 0}, 0.5f);
    auto& ballLog = ball.AddComponent<Callbacks>();
    w.Seconds(1.0f);
    auto* ballCollider = ball.GetComponent<engine::Collider>();
    auto* groundCollider = ground.GetComponent<engine::Collider>();

    ASSERT_FALSE(ballLog.firstContacts.empty());
    for (const auto& cp : ballLog.firstContacts) {
        // The normal points from the other collider towards the one that receives the callback: up
        // for the ball, down for the ground below it.
        EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(cp.point.y, 0.0f, 0.05f);
        EXPECT_LE(cp.separation, 0.001f);
        EXPECT_EQ(cp.thisCollider, ballCollider);
        EXPECT_EQ(cp.otherCollider, groundCollider);
    }
    ASSERT_FALSE(groundLog.firstContacts.empty());
    EXPECT_NEAR(groundLog.firstContacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(groundLog.firstContacts[0].thisCollider, groundCollider);
    EXPECT_EQ(ballLog.lastOther, groundCollider);
    // The ground has a collider but no Rigidbody, so the ball is told of a null body and can know
    // its partner only through the collider.
    EXPECT_EQ(ballLog.lastOtherBody, nullptr);
    EXPECT_EQ(groundLog.lastOther, ballCollider);
    EXPECT_EQ(groundLog.lastOtherBody, &BodyOf(ball));
    // Falling onto still ground: the ground moves up relative to the ball.
    EXPECT_GT(ballLog.firstRelativeVelocity.y, 3.0f);
    // Each side gets the other's velocity minus its own, so the two values differ only in sign.
    EXPECT_NEAR(groundLog.firstRelativeVelocity.y, -ballLog.firstRelativeVelocity.y, 1e-4f);
}

// The body sits on the root and the only collider on its child. Contacts must reach components on
// both: the object with the collider, and the object with the body it is attached to.
TEST(Contact, ColliderBelowItsBodyReportsToBothObjects) {
    PhysicsScene w;
    w.Ground(0.0f);
    auto& root = w.scene.CreateObject("Character");
    root.Node().SetPosition({0, 1, 0});
    root.AddComponent<engine::Rigidbody>();
    auto& rootLog = root.AddComponent<Callbacks>();
    auto& feet = w.scene.CreateObject("Feet", &root);
    feet.Node().SetLocalPosition({0, -0.5f, 0});
    feet.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    auto& feetLog = feet.AddComponent<Callbacks>();
    w.Seconds(1.0f);
    EXPECT_EQ(rootLog.enters, 1);
    EXPECT_EQ(feetLog.enters, 1);
    EXPECT_EQ(rootLog.seen, feetLog.seen);
    EXPECT_EQ(rootLog.lastThis, feet.GetComponent<engine::Collider>());
}

TEST(Contact, NeedsANonKinematicBody) {
    PhysicsScene w;
    auto& wall = w.Ground(0.0f, {1, 4, 4}, "Wall");
    auto& wallLog = wall.AddComponent<Callbacks>();
    auto& mover = w.Box({-3, 0, 0}, {1, 1, 1}, 1.0f, "Mover");
    BodyOf(mover).SetKinematic(true);
    auto& moverLog = mover.AddComponent<Callbacks>();
    // Sixty moves of 0.1 take the box from x = -3 to 3, straight through the wall, which spans
    // -0.5 to 0.5. The silence thus comes from pairing a static collider with a kinematic body,
    // not from a miss.
    for (int i = 0; i < 60; ++i) {
        mover.Node().Translate({0.1f, 0, 0});
        w.Step();
    }
    EXPECT_EQ(wallLog.seen + moverLog.seen, "");
}

TEST(Trigger, EntersStaysAndExitsOncePerPassage) {
    struct Case {
        const char* name;
        bool volumeIsTrigger;  // otherwise the mover is the trigger
        bool moverHasBody;
        bool kinematic;
        bool expectCallbacks;
    };
    const Case cases[] = {
        {"kinematic ball through a trigger volume", true, true, true, true},
        {"falling ball through a trigger volume", true, true, false, true},
        {"falling trigger ball through a solid box", false, true, false, true},
        {"static collider through a trigger volume", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        auto& volume = w.scene.CreateObject("Volume");
        auto& box = volume.AddComponent<engine::BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetTrigger(c.volumeIsTrigger);
        auto& volumeLog = volume.AddComponent<Callbacks>();

        const bool falls = c.moverHasBody && !c.kinematic;
        auto& mover = w.scene.CreateObject("Mover");
        mover.Node().SetPosition(falls ? Vec3(0, 3, 0) : Vec3(-3, 0, 0));
        auto& ball = mover.AddComponent<engine::SphereCollider>();
        ball.SetRadius(0.25f);
        ball.SetTrigger(!c.volumeIsTrigger);
        if (c.moverHasBody) mover.AddComponent<engine::Rigidbody>().SetKinematic(c.kinematic);
        auto& moverLog = mover.AddComponent<Callbacks>();

        for (int i = 0; i < 80; ++i) {
            if (!falls) mover.Node().Translate({0.1f, 0, 0});
            w.Step();
        }
        // One bound serves both paths: a falling mover must end below y = -2, a carried one beyond
        // x = 2. Carried movers end at -3 + 80 * 0.1 = 5.
        EXPECT_LT(falls ? mover.Node().Position().y : -mover.Node().Position().x,
                  -2.0f);  // went right through
        if (!c.expectCallbacks) {
            EXPECT_EQ(volumeLog.seen + moverLog.seen, "");
            continue;
        }
        EXPECT_EQ(moverLog.triggerEnters, 1);
        EXPECT_EQ(moverLog.triggerExits, 1);
        EXPECT_GE(moverLog.triggerStays, 3);
        EXPECT_TRUE(WellFormed(moverLog.seen, 'e', 's', 'x')) << moverLog.seen;
        EXPECT_EQ(volumeLog.seen, moverLog.seen);
        EXPECT_EQ(moverLog.lastOther, &box);
        EXPECT_EQ(volumeLog.lastOther, &ball);
    }
}

TEST(Contact, EndingAContactReportsExitAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        void (*end)(engine::Scene&, engine::SceneObject& box);
        bool boxHearsExit;    // the box's own components still listen
        size_t objectsAfter;  // Bullet objects left: the ground, and a body with no shape
        bool comesBack;       // undone by enabling again
        void (*undo)(engine::SceneObject& box);
    };
    const Case cases[] = {
        {"destroy the object", [](engine::Scene& s, engine::SceneObject& b) { s.Destroy(b); }, false, 1,
         false, nullptr},
        {"destroy the collider",
         [](engine::Scene& s, engine::SceneObject& b) { s.Destroy(*b.GetComponent<engine::Collider>()); },
         true, 2, false, nullptr},
        {"disable the collider",
         [](engine::Scene&, engine::SceneObject& b) {
             b.GetComponent<engine::Collider>()->SetEnabled(false);
         },
         true, 2, true, [](engine::SceneObject& b) { b.GetComponent<engine::Collider>()->SetEnabled(true); }},
        {"deactivate the object", [](engine::Scene&, engine::SceneObject& b) { b.SetActive(false); }, false,
         1, true, [](engine::SceneObject& b) { b.SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        auto& ground = w.Ground(0.0f);
        auto& groundLog = ground.AddComponent<Callbacks>();
        auto& box = w.Box({0, 0.5f, 0});
        std::string boxSeen;
        // Some cases destroy this component, so its letters are also copied to a string that lives
        // in the test.
        box.AddComponent<Callbacks>().alsoTo = &boxSeen;
        // Kept to compare addresses once the collider may be gone; nothing is read through the
        // pointer.
        engine::Ref<engine::Collider> boxCollider(box.GetComponent<engine::Collider>());
        // Ended from inside a callback, on the fifth stay.
        int stays = 0;
        engine::Collider* exitOther = nullptr;
        groundLog.onStay = [&](const engine::Collision&) {
            // The counter is never reset, so the contact is ended only once: stays after an undo
            // count on from six.
            if (++stays == 5) c.end(w.scene, box);
        };
        w.Step(10);
        // One enter, five stays, then a single exit; the rest of the ten steps add nothing.
        EXPECT_EQ(groundLog.seen, "ESSSSSX");
        exitOther = groundLog.lastOther;
        EXPECT_EQ(exitOther, boxCollider.Raw());
        // The ground heard its fifth stay first; the box's never came.
        EXPECT_EQ(boxSeen, c.boxHearsExit ? "ESSSSX" : "ESSSS");
        EXPECT_EQ(w.world.TouchingPairCount(), 0u);
        EXPECT_EQ(w.world.CollisionObjectCount(), c.objectsAfter);
        if (c.comesBack) {
            c.undo(box);
            w.Step(2);
            // Two steps after the undo give a fresh enter and one stay, not a resumed contact.
            EXPECT_EQ(groundLog.seen, "ESSSSSXES");
            EXPECT_EQ(w.world.CollisionObjectCount(), 2u);
        }
    }
}

TEST(Contact, RemovingTheGroundWakesWhatSleepsOnIt) {
    PhysicsScene w;
    auto& ground = w.Ground(0.0f);
    auto& box = w.Box({0, 0.5f, 0});
    w.Seconds(4.0f);
    // Bullet does not move a sleeping body, so without a wake-up the box would hang in the air
    // once the ground is gone.
    ASSERT_TRUE(BodyOf(box).IsSleeping());
    w.scene.Destroy(ground);
    // Twenty steps are 0.4 seconds, time for about 0.8 units of fall under ordinary gravity; the
    // centre starts near 0.5 and has to pass 0.
    w.Step(20);
    EXPECT_FALSE(BodyOf(box).IsSleeping());
    EXPECT_LT(box.Node().Position().y, 0.0f);
}

}  // namespace
}  // namespace physics_test
