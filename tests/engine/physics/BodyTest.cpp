// Rigid bodies: gravity, resting, drag, locks, velocity changes, moving nodes.
#include <cmath>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Freeze;

TEST(Body, FallsUnderGravityThenRestsOnTheGround) {
    PhysicsScene w;
    w.Ground(0.0f);
    auto& ball = w.Ball({0, 5, 0}, 0.5f);
    auto& box = w.Box({3, 2, 0}, {1, 1, 1});

    // Free fall, stepped: after n steps of dt the drop is g·dt²·n(n+1)/2.
    w.Step(25);
    // Velocity is updated before position in each step, so step k falls k·g·dt² and the sum has
    // n(n+1)/2 and not n²/2. With 50 steps a second this is 9.81 x 0.0004 x 325, about 1.28, so
    // neither body has reached the ground yet.
    const float drop = 9.81f * STEP * STEP * 25 * 26 / 2;
    EXPECT_NEAR(ball.Node().Position().y, 5.0f - drop, 1e-3f);
    EXPECT_NEAR(BodyOf(ball).Velocity().y, -9.81f * STEP * 25, 1e-3f);

    w.Seconds(3.0f);
    // The ball's radius and half the box's edge are both 0.5, so one height fits both.
    for (auto* o : {&ball, &box}) {
        SCOPED_TRACE(o->Name());
        EXPECT_NEAR(o->Node().Position().y, 0.5f, 0.02f);
        EXPECT_LT(glm::length(BodyOf(*o).Velocity()), 0.05f);
        // The node is where the body is.
        EXPECT_LT(glm::distance(o->Node().Position(), BodyOf(*o).Position()), 1e-5f);
    }
    EXPECT_NEAR(ball.Node().Position().x, 0.0f, 1e-3f);
    // A box landing flat stays upright.
    EXPECT_GT(std::fabs(glm::dot(box.Node().Rotation(), engine::QuatIdentity())), 0.9999f);
}

TEST(Body, DragScalesVelocityEveryStep) {
    struct Case {
        float drag, angularDrag;
    };
    // With drag 1 a step keeps 0.98 of the speed, and 0.98^50 leaves about 3.6 of the 10. With
    // drag 60 the factor would be 1 - 1.2 = -0.2; it is held at 0, so the ball stops instead of
    // turning back.
    const Case cases[] = {{0.0f, 0.05f}, {1.0f, 0.05f}, {20.0f, 0.0f}, {60.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag << ", angular drag " << c.angularDrag);
        PhysicsScene w;
        auto& ball = w.Ball({0, 0, 0});
        auto& rb = BodyOf(ball);
        // Without gravity, damping is all that changes the velocity.
        rb.SetUseGravity(false);
        rb.drag = c.drag;
        rb.angularDrag = c.angularDrag;
        rb.SetVelocity({10, 0, 0});
        rb.SetAngularVelocity({0, 4, 0});
        w.Seconds(1.0f);  // 50 steps
        const float keep = std::pow(std::max(0.0f, 1.0f - c.drag * STEP), 50.0f);
        const float keepAngular = std::pow(std::max(0.0f, 1.0f - c.angularDrag * STEP), 50.0f);
        EXPECT_NEAR(rb.Velocity().x, 10.0f * keep, 1e-3f + 1e-4f * 10.0f * keep);
        EXPECT_NEAR(rb.AngularVelocity().y, 4.0f * keepAngular, 1e-3f);
        // The distance covered is the sum of the damped steps.
        float travelled = 0, v = 10;
        for (int i = 0; i < 50; ++i) {
            // Damped first, then moved, the order the body is expected to follow. At drag 60 the
            // distance is therefore 0; the other order would give 10 x 0.02 = 0.2.
            v *= std::max(0.0f, 1.0f - c.drag * STEP);
            travelled += v * STEP;
        }
        EXPECT_NEAR(ball.Node().Position().x, travelled, 1e-3f + 1e-4f * travelled);
    }
}

TEST(Body, FrozenAxesNeitherMoveNorTurn) {
    struct Case {
        const char* name;
        Freeze constraints;
        bool xMoves, yMoves, zMoves, turns;
    };
    const Case cases[] = {
        {"none", Freeze::None, true, true, true, true},
        {"position x and z", Freeze::PositionX | Freeze::PositionZ, false, true, false, true},
        {"position y", Freeze::PositionY, true, false, true, true},
        {"position z and rotation", Freeze::PositionZ | Freeze::Rotation, true, true, false, false},
        {"all", Freeze::All, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        auto& box = w.Box({0, 10, 0});
        auto& rb = BodyOf(box);
        // Set before any velocity, so SetVelocity, AddForce and the torque all have to respect the
        // locks.
        rb.SetConstraints(c.constraints);
        rb.SetVelocity({2, 1, -2});
        rb.SetAngularVelocity({1, 2, 3});
        rb.AddForce({1, 1, 1}, ForceMode::VelocityChange);
        rb.AddTorque({1, 1, 1}, ForceMode::VelocityChange);
        w.Seconds(0.5f);
        const Vec3 p = box.Node().Position();
        // Free axes clear the 0.1 threshold after half a second: x moves about 3 x 0.5 = 1.5 and z
        // about -0.5. For y the upward 2 x 0.5 is outweighed by a fall of about 1.28, which leaves
        // roughly -0.28.
        EXPECT_EQ(std::fabs(p.x) > 0.1f, c.xMoves) << p.x;
        EXPECT_EQ(std::fabs(p.y - 10.0f) > 0.1f, c.yMoves) << p.y;
        EXPECT_EQ(std::fabs(p.z) > 0.1f, c.zMoves) << p.z;
        // The dot product is the cosine of half the angle turned, so below 0.999 means more than
        // about 5 degrees. The absolute value is needed because q and -q are the same rotation.
        EXPECT_EQ(std::fabs(glm::dot(box.Node().Rotation(), engine::QuatIdentity())) < 0.999f, c.turns);
        if (!c.xMoves) {
            EXPECT_EQ(rb.Velocity().x, 0.0f);
        }
        if (!c.turns) {
            EXPECT_EQ(rb.AngularVelocity(), Vec3(0.0f));
        }
    }
}

TEST(Body, LockingAtRunTimeStopsMotionAlongTheAxis) {
    PhysicsScene w;
    auto& box = w.Box({0, 10, 0});
    auto& rb = BodyOf(box);
    rb.SetVelocity({3, 0, 3});
    w.Step(10);
    const float z = box.Node().Position().z;
    rb.SetConstraints(Freeze::PositionZ | Freeze::Rotation);
    // The speed along the locked axis is dropped by SetConstraints itself, before another step
    // runs.
    EXPECT_EQ(rb.Velocity().z, 0.0f);
    EXPECT_EQ(rb.Constraints(), Freeze::PositionZ | Freeze::Rotation);
    w.Step(10);
    EXPECT_NEAR(box.Node().Position().z, z, 1e-5f);
    // The x axis stays free: 20 steps at speed 3 cover about 1.2.
    EXPECT_GT(box.Node().Position().x, 1.0f);
}

TEST(Body, VelocityChangeIgnoresMassAndImpulseDoesNot) {
    for (float mass : {0.1f, 1.0f, 50.0f}) {
        SCOPED_TRACE(testing::Message() << "mass " << mass);
        PhysicsScene w;
        auto& ball = w.Ball({0, 0, 0}, 0.5f, mass);
        // Placed 10 away so that the two balls do not meet and change each other's velocity.
        auto& other = w.Ball({10, 0, 0}, 0.5f, mass, "Other");
        auto& rb = BodyOf(ball);
        auto& rbOther = BodyOf(other);
        rb.SetUseGravity(false);
        rbOther.SetUseGravity(false);
        rb.angularDrag = rbOther.angularDrag = 0;
        rb.AddForce({2, 0, 0}, ForceMode::VelocityChange);
        rb.AddForce({0, 0, 1}, ForceMode::VelocityChange);
        rbOther.AddForce({2, 0, 0}, ForceMode::Impulse);
        rb.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
        // The changes add up and can be read at once, with no step between. The impulse is divided
        // by the mass: 2 gives speed 20 at mass 0.1 and 0.04 at mass 50.
        EXPECT_EQ(rb.Velocity(), Vec3(2, 0, 1));
        EXPECT_NEAR(rbOther.Velocity().x, 2.0f / mass, 1e-4f * (2.0f / mass));
        EXPECT_EQ(rb.AngularVelocity(), Vec3(0, 3, 0));
        w.Step(10);
        EXPECT_NEAR(ball.Node().Position().x, 2.0f * 10 * STEP, 1e-4f);
        EXPECT_NEAR(ball.Node().Position().z, 1.0f * 10 * STEP, 1e-4f);
    }
}

TEST(Body, MovingTheNodeMovesTheBody) {
    PhysicsScene w;
    w.Ground(0.0f);
    auto& ball = w.Ball({0, 0.5f, 0});
    w.Seconds(0.5f);
    // A dynamic body is teleported and keeps falling from there.
    ball.Node().SetPosition({5, 3, 0});
    // Carries the node's new place to the body, so that it can be read before a step has moved it.
    w.world.SyncTransforms();
    EXPECT_EQ(BodyOf(ball).Position(), Vec3(5, 3, 0));
    w.Step();
    EXPECT_NEAR(ball.Node().Position().x, 5.0f, 1e-4f);
    EXPECT_LT(ball.Node().Position().y, 3.0f);
    // One step from rest falls only about 0.004, so a larger drop would mean that speed was left
    // over from before the move.
    EXPECT_GT(ball.Node().Position().y, 2.9f);

    // A kinematic body sweeps to its node and pushes what it meets.
    auto& pusher = w.Box({-3, 0.5f, 0}, {1, 1, 1}, 1.0f, "Pusher");
    BodyOf(pusher).SetKinematic(true);
    auto& crate = w.Box({0, 0.5f, 0}, {1, 1, 1}, 1.0f, "Crate");
    w.Seconds(0.5f);
    // 60 moves of 0.05 bring the pusher from -3 to 0. Its front face is then at 0.5, and the
    // crate, half a unit deep, must have its centre near 1 or beyond; 0.9 leaves some slack.
    for (int i = 0; i < 60; ++i) {
        pusher.Node().Translate({0.05f, 0, 0});
        w.Step();
    }
    EXPECT_NEAR(pusher.Node().Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(BodyOf(pusher).Position().x, 0.0f, 1e-4f);
    EXPECT_GT(crate.Node().Position().x, 0.9f);            // pushed ahead, not passed through
    EXPECT_NEAR(pusher.Node().Position().y, 0.5f, 1e-5f);  // kinematic: no gravity
}

TEST(Body, CollidersBelowTheBodyFormOneCompound) {
    PhysicsScene w;
    w.Ground(0.0f);
    // A dumbbell: two balls on children of one body, the bar between them untouched.
    auto& bell = w.scene.CreateObject("Dumbbell");
    bell.Node().SetPosition({0, 2, 0});
    // The body is added before its colliders exist, so each collider created below has to find it
    // further up the tree.
    auto& rb = bell.AddComponent<engine::Rigidbody>();
    auto& events = bell.AddComponent<Callbacks>();
    for (float x : {-1.0f, 1.0f}) {
        auto& end = w.scene.CreateObject(x < 0 ? "Left" : "Right", &bell);
        end.Node().SetLocalPosition({x, 0, 0});
        end.AddComponent<engine::SphereCollider>().SetRadius(0.4f);
    }
    w.Seconds(2.0f);
    EXPECT_NEAR(bell.Node().Position().y, 0.4f, 0.02f);
    EXPECT_LT(glm::length(rb.Velocity()), 0.05f);
    // Both ends touch the ground; the body's object hears about both, by collider.
    auto* left = bell.Find("Left")->GetComponent<engine::Collider>();
    auto* right = bell.Find("Right")->GetComponent<engine::Collider>();
    EXPECT_EQ(left->AttachedRigidbody(), &rb);
    EXPECT_EQ(right->AttachedRigidbody(), &rb);
    // The callbacks sit on the parent, which has no collider of its own; one enter for each end
    // shows that contacts are reported by collider and not merged for the body.
    EXPECT_EQ(events.enters, 2);
    EXPECT_EQ(w.world.TouchingPairCount(), 2u);
    // One body in the world for the three objects, plus the ground.
    EXPECT_EQ(w.world.CollisionObjectCount(), 2u);
}

TEST(Body, TurnsAboutTheCentreOfItsColliders) {
    PhysicsScene w;
    w.Ground(0.0f);
    // The box sits beside the node's origin: balanced over its own centre, not the origin.
    auto& o = w.scene.CreateObject("Offset");
    o.Node().SetPosition({0, 0.5f, 0});
    auto& box = o.AddComponent<engine::BoxCollider>();
    // The offset is local to the node: with the node at 0, 0.5, 0 the centre of mass should be at
    // 1, 0.5, 0.
    box.SetCenter({1, 0, 0});
    auto& rb = o.AddComponent<engine::Rigidbody>();
    w.Seconds(2.0f);
    EXPECT_LT(glm::distance(rb.WorldCenterOfMass(), Vec3(1, 0.5f, 0)), 0.02f);
    EXPECT_LT(glm::distance(o.Node().Position(), Vec3(0, 0.5f, 0)), 0.02f);
    EXPECT_GT(std::fabs(glm::dot(o.Node().Rotation(), engine::QuatIdentity())), 0.9999f);
    // Spun about its centre, the centre stays put and the node swings round it.
    rb.SetUseGravity(false);
    o.Node().SetPosition({0, 5, 0});
    // PI radians a second for one second is half a turn. The node starts 1 to the left of the
    // centre at x = 1 and must end 1 to its right, at x = 2.
    rb.SetAngularVelocity({0, engine::PI, 0});
    // Any damping left on would slow the spin and stop it short of the half turn.
    rb.angularDrag = 0;
    w.Seconds(1.0f);  // half a turn
    EXPECT_LT(glm::distance(rb.WorldCenterOfMass(), Vec3(1, 5, 0)), 0.02f);
    EXPECT_LT(glm::distance(o.Node().Position(), Vec3(2, 5, 0)), 0.05f);
}

TEST(Body, SameStartGivesTheSameWorld) {
    // Builds a new scene on each call, so nothing carries over from the first run to the second.
    auto run = [] {
        PhysicsScene w;
        w.Ground(0.0f);
        std::vector<engine::SceneObject*> boxes;
        // The small sideways shifts make the boxes hit off centre and topple against each other,
        // where a change in the order of contacts would soon show.
        for (int i = 0; i < 12; ++i)
            boxes.push_back(&w.Box({0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)}));
        w.Seconds(2.0f);
        std::vector<float> state;
        for (auto* b : boxes) {
            Vec3 p = b->Node().Position();
            engine::Quat q = b->Node().Rotation();
            // Seven floats for each box, in the order of creation, so both runs line up value by
            // value.
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    // Compared exactly. A tolerance would hide the tiny differences that grow over a longer run.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace physics_test
