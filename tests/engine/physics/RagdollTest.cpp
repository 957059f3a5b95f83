// Ragdolls: alive bodies follow the bones, limp bones follow the bodies, and the way
// back to the animation.
#include <algorithm>

#include "PhysicsTestScene.h"
#include "engine/core/Template.h"
#include "engine/physics/Ragdoll.h"
#include "support/TestGame.h"

namespace physics_test {
namespace {

using engine::Quat;
using engine::Ragdoll;
using engine::RagdollState;

// Stands in for an animator: poses one bone every frame.
class PoseBone final : public engine::Component {
public:
    // Has to be set before the first frame runs, because Update dereferences it as it is.
    engine::SceneNode* bone = nullptr;
    // Identity with w first, so a pose left unset holds the bone unrotated.
    Quat rotation{1, 0, 0, 0};
    void Update() override { bone->SetLocalRotation(rotation); }
};

// A fresh game with one instantiated ragdoll, so no test sees another's bodies or constraints. The
// root and ragdoll pointers are borrowed from the game's scene and dangle once the root is
// destroyed.
struct Humanoid {
    testing_support::TestGame game;
    engine::SceneObject* root = nullptr;
    Ragdoll* ragdoll = nullptr;
    // Runs parallel to the ragdoll's muscles, so index i means the same bone in both lists.
    std::vector<Vec3> restLocal;  // each muscle's local position in the template

    explicit Humanoid(Vec3 at, bool ground) {
        if (ground) {
            auto& g = game.Scene().CreateObject("Ground");
            // Half of the box's height of 1 below zero, which puts its top face at y = 0.
            g.Node().SetPosition({0, -0.5f, 0});
            g.AddComponent<engine::BoxCollider>().SetSize({20, 1, 20});
        }
        auto tpl = game.Assets().Load<engine::Template>("Prefabs/Test/Humanoid");
        root = &game.Scene().Instantiate(*tpl, at, engine::QuatIdentity());
        ragdoll = root->GetComponent<Ragdoll>();
        // Read before any frame has run, while the bones still stand as the template places them.
        for (const auto& m : ragdoll->muscles) restLocal.push_back(m.node->LocalPosition());
    }
    // The path starts below the root and must exist, since the result is dereferenced at once.
    engine::SceneNode& Bone(const char* path) { return *root->Node().Find(path); }
    // Takes the fastest muscle rather than an average, so a single twitching part is enough to
    // fail a check for rest.
    float MaxSpeed() const {
        float v = 0;
        for (const auto& m : ragdoll->muscles) v = std::max(v, glm::length(m.rigidbody->Velocity()));
        return v;
    }
    void ExpectBodiesOnBones(float tolerance) {
        for (const auto& m : ragdoll->muscles) {
            SCOPED_TRACE(m.node->Object().Name());
            EXPECT_LT(glm::distance(m.rigidbody->Position(), m.node->Position()), tolerance);
            // A quaternion and its negation are the same rotation, hence the absolute value. The
            // dot product is the cosine of half the angle between the two, so a tolerance of 1e-4
            // allows about 1.6 degrees.
            EXPECT_GT(std::fabs(glm::dot(m.rigidbody->Rotation(), m.node->Rotation())), 1.0f - tolerance);
        }
    }
};

TEST(Ragdoll, TemplateDescribesAHumanoidOfJointedMuscles) {
    Humanoid h({0, 0, 0}, false);
    ASSERT_NE(h.ragdoll, nullptr);
    ASSERT_EQ(h.ragdoll->muscles.size(), 11u);
    for (const auto& m : h.ragdoll->muscles) {
        ASSERT_TRUE(m.rigidbody) << m.node->Object().Name();
        EXPECT_EQ(&m.rigidbody->Object(), &m.node->Object());
        EXPECT_TRUE(m.rigidbody->IsKinematic());
    }
    EXPECT_EQ(h.ragdoll->State(), RagdollState::Alive);
    EXPECT_EQ(h.game.Log().CountAtLeast(engine::LogLevel::Warning), 0) << h.game.Log().All();
}

TEST(Ragdoll, AliveBodiesFollowTheAnimatedBones) {
    Humanoid h({0, 0, 0}, false);
    h.game.Step(30);
    // Kinematic: no falling.
    EXPECT_NEAR(h.ragdoll->muscles[0].rigidbody->Position().y, 0.92f, 1e-5f);
    // Moving the root as well as turning single bones checks that bodies follow both inherited and
    // local changes.
    h.root->Node().SetPosition({2, 1, 0});
    h.Bone("Hips/Spine/LeftUpperArm").SetLocalRotation(engine::AngleAxis(60, {0, 0, 1}));
    h.Bone("Hips/LeftThigh/LeftShin").SetLocalRotation(engine::AngleAxis(-45, {1, 0, 0}));
    h.game.Step(3);
    h.ExpectBodiesOnBones(1e-4f);
    EXPECT_NEAR(h.ragdoll->muscles[0].rigidbody->Position().x, 2.0f, 1e-5f);
    // Joints exist only while limp; alive, the bones alone place the bodies.
    EXPECT_EQ(h.game.Scene().Physics().ConstraintCount(), 0u);
}

TEST(Ragdoll, LimpBodyFallsSettlesAndHoldsTogether) {
    // Pushed at the head in different directions, so that it falls different ways.
    for (Vec3 push : {Vec3(1.5f, 0, 0), Vec3(0, 0, -1.5f), Vec3(-1, 0, 2)}) {
        SCOPED_TRACE(testing::Message() << "push " << push.x << " " << push.z);
        Humanoid h({0, 0.5f, 0}, true);
        auto& pose = h.root->AddComponent<PoseBone>();
        pose.bone = &h.Bone("Hips/Spine/LeftUpperArm/LeftForearm");
        // Keeps writing a bent forearm every frame while the body is limp, to show at the end that
        // the physics pose wins over it.
        pose.rotation = engine::AngleAxis(-90, {0, 1, 0});
        h.ragdoll->SetState(RagdollState::Dead);
        EXPECT_TRUE(h.ragdoll->IsLimp());
        // A velocity change is independent of mass, so the push is a speed given directly to this
        // one muscle.
        h.ragdoll->muscles[2].rigidbody->AddForce(push, engine::ForceMode::VelocityChange);
        h.game.Step(1);
        // Eleven muscles make ten joints, since the first has no muscle above it to hang from.
        EXPECT_EQ(h.ragdoll->JointCount(), 10u);
        EXPECT_EQ(h.game.Scene().Physics().ConstraintCount(), 10u);
        h.game.StepSeconds(4.0f);

        EXPECT_LT(h.MaxSpeed(), 0.1f);
        for (size_t i = 0; i < h.ragdoll->muscles.size(); ++i) {
            const auto& m = h.ragdoll->muscles[i];
            SCOPED_TRACE(m.node->Object().Name());
            EXPECT_GT(m.rigidbody->WorldCenterOfMass().y, 0.0f);  // on the ground, not through it
            EXPECT_LT(m.rigidbody->WorldCenterOfMass().y, 0.6f);  // lying down
            EXPECT_FALSE(m.rigidbody->IsKinematic());
            if (i == 0) continue;
            // Each bone is still where its joint holds it on the bone above,
            const engine::SceneNode* above = m.node->Parent();
            // Carries the rest offset into the parent's present frame. With the parent at (1, 0.2,
            // 0) turned 90 degrees about z, a rest offset of (0, 0.3, 0) becomes (-0.3, 0, 0), so
            // the bone belongs at (0.7, 0.2, 0).
            const Vec3 expected = above->Position() + above->Rotation() * h.restLocal[i];
            EXPECT_LT(glm::distance(m.node->Position(), expected), 0.05f);
            // and turned no further than the joint allows (bones rest unrotated in the template).
            const Quat turn = glm::inverse(above->Rotation()) * m.node->Rotation();
            const Vec3 axis = glm::normalize(m.axis);
            const float tolerance = 10.0f;
            if (m.joint == engine::JointType::Hinge) {
                // A turn about the axis leaves the axis where it was, giving a dot product of 1;
                // 0.98 lets it tilt by about 11 degrees.
                EXPECT_GT(glm::dot(turn * axis, axis), 0.98f);  // about the hinge axis only
                const float angle = glm::degrees(glm::angle(turn));
                // The angle may come out the long way round, so 350 degrees counts as 10. It
                // carries no sign, so it is held against the wider limit: -90 and 0 would allow
                // 100 with the tolerance.
                EXPECT_LT(std::min(angle, 360.0f - angle), std::max(-m.lowAngle, m.highAngle) + tolerance);
            } else if (m.joint == engine::JointType::ConeTwist) {
                // Rounding can take the dot product slightly past 1, where acos gives NaN and the
                // comparison below would fail.
                const float swing =
                    glm::degrees(std::acos(std::clamp(glm::dot(turn * axis, axis), -1.0f, 1.0f)));
                // Only the tilt of the axis is measured, not the twist about it, and the larger
                // swing limit applies in every direction.
                EXPECT_LT(swing, std::max(m.swing1, m.swing2) + tolerance);
            }
        }
        // The bones follow the bodies, whatever else poses them.
        h.ExpectBodiesOnBones(1e-4f);
    }
}

TEST(Ragdoll, ComingAliveBlendsBackToTheAnimationWithinTheBlendTime) {
    Humanoid h({0, 0.5f, 0}, true);
    const Vec3 hipsRest = h.Bone("Hips").LocalPosition();
    h.ragdoll->SetState(RagdollState::Dead);
    h.ragdoll->muscles[2].rigidbody->AddForce({1.5f, 0, 0}, engine::ForceMode::VelocityChange);
    h.game.StepSeconds(2.0f);
    const Vec3 hipsLimp = h.Bone("Hips").LocalPosition();
    // Without a real distance to cover, the fractions checked during the blend would mean nothing.
    ASSERT_GT(glm::distance(hipsLimp, hipsRest), 0.2f);

    // An animator takes the forearm from now on.
    auto& pose = h.root->AddComponent<PoseBone>();
    pose.bone = &h.Bone("Hips/Spine/LeftUpperArm/LeftForearm");
    pose.rotation = engine::AngleAxis(-90, {0, 1, 0});
    h.ragdoll->SetState(RagdollState::Alive);
    EXPECT_EQ(h.ragdoll->JointCount(), 0u);
    h.game.StepSeconds(0.15f);
    EXPECT_TRUE(h.ragdoll->IsBlending());
    const float halfway = glm::distance(h.Bone("Hips").LocalPosition(), hipsRest);
    // The wide bounds accept any easing curve: for a gap of 0.4, anything between 0.02 and 0.38
    // passes, but neither a jump to the end nor a blend that has not begun.
    EXPECT_GT(halfway, 0.05f * glm::distance(hipsLimp, hipsRest));
    EXPECT_LT(halfway, 0.95f * glm::distance(hipsLimp, hipsRest));

    // Brings the time since coming alive to 0.31 s, by which the blend must be over.
    h.game.StepSeconds(0.16f);
    EXPECT_FALSE(h.ragdoll->IsBlending());
    EXPECT_LT(glm::distance(h.Bone("Hips").LocalPosition(), hipsRest), 1e-5f);
    // The blend ends at the pose being animated now, not at the template's rest pose.
    EXPECT_GT(std::fabs(glm::dot(pose.bone->LocalRotation(), pose.rotation)), 1.0f - 1e-5f);
    for (const auto& m : h.ragdoll->muscles) EXPECT_TRUE(m.rigidbody->IsKinematic());
    h.game.Step(2);
    h.ExpectBodiesOnBones(1e-4f);
}

TEST(Ragdoll, GoingLimpAgainAfterComingAliveHoldsTogetherAsTheFirstTime) {
    Humanoid h({0, 0.5f, 0}, true);
    auto& world = h.game.Scene().Physics();
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(testing::Message() << "limp " << time + 1);
        h.ragdoll->SetState(RagdollState::Dead);
        // Alternates the side, so successive falls differ: 1.5, then -1.5, then 1.5.
        h.ragdoll->muscles[2].rigidbody->AddForce({time % 2 ? -1.5f : 1.5f, 0, 0}, engine::ForceMode::VelocityChange);
        h.game.Step(1);
        EXPECT_EQ(h.ragdoll->JointCount(), 10u);
        EXPECT_EQ(world.ConstraintCount(), 10u);
        h.game.StepSeconds(2.0f);
        for (size_t i = 1; i < h.ragdoll->muscles.size(); ++i) {
            const auto& m = h.ragdoll->muscles[i];
            const engine::SceneNode* above = m.node->Parent();
            EXPECT_LT(glm::distance(m.node->Position(), above->Position() + above->Rotation() * h.restLocal[i]),
                      0.05f)
                << m.node->Object().Name() << " came off its joint";
        }
        h.ragdoll->SetState(RagdollState::Alive);
        // Checked before another step, so the constraints must go within SetState itself.
        EXPECT_EQ(world.ConstraintCount(), 0u);
        // Returns the root to its start and leaves more time than the blend needs, so each round
        // goes limp from the animated pose.
        h.root->Node().SetPosition({0, 0.5f, 0});
        h.game.StepSeconds(0.5f);
    }
}

TEST(Ragdoll, ALimpBodyAtRestSleepsUntilPushed) {
    Humanoid h({0, 0.5f, 0}, true);
    h.ragdoll->SetState(RagdollState::Dead);
    h.ragdoll->muscles[2].rigidbody->AddForce({1.5f, 0, 0}, engine::ForceMode::VelocityChange);
    h.game.Step(1);
    EXPECT_FALSE(h.ragdoll->IsResting()) << "asleep while falling";
    int frames = 1;
    // Stops at rest or after 900 frames, counting the one already stepped; the assertion that
    // follows tells the two endings apart.
    for (; !h.ragdoll->IsResting() && frames < 60 * 15; ++frames) h.game.Step(1);
    ASSERT_TRUE(h.ragdoll->IsResting()) << "still buzzing after 15 s";
    std::vector<Vec3> lying;
    for (const auto& m : h.ragdoll->muscles) lying.push_back(m.node->Position());
    h.game.StepSeconds(3.0f);
    EXPECT_TRUE(h.ragdoll->IsResting());
    // Exact equality is meant here and for the positions: a sleeping body is not moved at all, so
    // even a tiny drift is a failure.
    EXPECT_EQ(h.MaxSpeed(), 0.0f);
    for (size_t i = 0; i < lying.size(); ++i) EXPECT_EQ(h.ragdoll->muscles[i].node->Position(), lying[i]);

    // A push on one part wakes the whole body, which falls and settles again.
    h.ragdoll->muscles[0].rigidbody->AddForce({0, 3.0f, 0}, engine::ForceMode::VelocityChange);
    h.game.Step(2);
    EXPECT_FALSE(h.ragdoll->IsResting());
    EXPECT_GT(h.ragdoll->muscles[0].node->Position().y, lying[0].y);
    // Only the first muscle was pushed, so the others can have been woken only through what
    // connects them.
    for (const auto& m : h.ragdoll->muscles) EXPECT_FALSE(m.rigidbody->IsSleeping()) << m.node->Object().Name();
    h.game.StepSeconds(10.0f);
    EXPECT_TRUE(h.ragdoll->IsResting());
    // And it comes back to life from there as from anywhere.
    h.ragdoll->SetState(RagdollState::Alive);
    h.game.StepSeconds(0.5f);
    for (const auto& m : h.ragdoll->muscles) EXPECT_TRUE(m.rigidbody->IsKinematic());
    h.ExpectBodiesOnBones(1e-4f);
}

TEST(Ragdoll, DestroyingItWhileLimpLeavesNoJointOrBody) {
    Humanoid h({0, 0.5f, 0}, true);
    auto& world = h.game.Scene().Physics();
    h.ragdoll->SetState(RagdollState::Dead);
    h.game.StepSeconds(0.5f);
    // Confirms there are joints to lose; otherwise the zero after the destruction would prove
    // nothing.
    ASSERT_EQ(world.ConstraintCount(), 10u);
    h.game.Scene().Destroy(*h.root);
    h.game.Step(2);
    EXPECT_EQ(world.ConstraintCount(), 0u);
    // One object left means that all eleven muscle bodies went with the root.
    EXPECT_EQ(world.CollisionObjectCount(), 1u);  // the ground
}

}  // namespace
}  // namespace physics_test
