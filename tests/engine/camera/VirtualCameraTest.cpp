/*
 * Checks the damping formula and how a virtual camera places and aims itself from its targets. A
 * typical test assigns a target, steps once so that the camera takes it up without damping, then
 * moves the target and compares the next frames with values worked out from DampingFactor or from
 * view geometry. The later tests load the same fields from a prefab and check that cameras are
 * updated after LateUpdate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CameraWorld.h"

using cameratest::CameraWorld;
using cameratest::ExpectNear;
using engine::Vec2;
using engine::Vec3;

TEST(CameraDamping, ClosesNinetyNinePercentOfTheGapInTheDampingTimeAtAnyFrameRate) {
    struct Case {
        float damping, dt, factor;
    };
    // The factor is 1 - 0.01^(dt / damping). In the last row dt / damping is 1/30, which gives
    // about 0.142 per frame. Zero damping cannot go through that division and has to mean the full
    // step.
    const Case cases[] = {
        {0.0f, 1.0f / 60.0f, 1.0f},  // no damping
        {1.0f, 1.0f, 0.99f},
        {2.0f, 1.0f, 0.9f},  // half the time: 1 − √0.01
        {0.5f, 0.0f, 0.0f},  // a paused frame moves nothing
        {0.5f, 1.0f / 60.0f, 1.0f - std::exp(std::log(0.01f) / 30.0f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(engine::DampingFactor(c.damping, c.dt), c.factor, 1e-5f) << c.damping;

    // 30 frames at 60 fps or 15 at 30 fps leave the same share of a 1.5 s gap.
    auto remaining = [](float fps, int frames) {
        float gap = 1.0f;
        // What remains is multiplied each frame, so the exponents add up and only the total time
        // counts: 0.5 s of 1.5 s leaves 0.01^(1/3), about 0.215, at both rates.
        for (int i = 0; i < frames; ++i) gap *= 1.0f - engine::DampingFactor(1.5f, 1.0f / fps);
        return gap;
    };
    EXPECT_NEAR(remaining(60, 30), remaining(30, 15), 1e-5f);
    // 90 frames at 60 fps are the full 1.5 s, so 1 % is left.
    EXPECT_NEAR(remaining(60, 90), 0.01f, 1e-4f);
}

TEST(VirtualCamera, FollowsAtTheDefaultOffsetAndTakesUpANewTargetAtOnce) {
    CameraWorld w;
    // Starts far from the target so that a damped approach would show: with 1 s of damping, one
    // frame would cover only about 7 % of the way.
    auto& cam = w.AddCamera("Cam", Vec3(50, 50, 50), 1);
    EXPECT_EQ(cam.followOffset, Vec3(0, 0, -10));
    cam.followDamping = Vec3(1.0f);
    auto& hero = w.AddTarget("Hero", Vec3(2, 1, 0));
    cam.follow = hero;
    w.Step();
    // Damping smooths movement, not the first pick-up of a target.
    ExpectNear(cam.Node().Position(), Vec3(2, 1, -10));
    ExpectNear(w.ShownPosition(), Vec3(2, 1, -10));
}

TEST(VirtualCamera, FollowDampingIsPerAxis) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(0), 1);
    cam.followOffset = Vec3(0, 2, -8);
    cam.followDamping = Vec3(0.5f, 0.0f, 2.0f);
    auto& hero = w.AddTarget("Hero", Vec3(0));
    cam.follow = hero;
    // This step puts the camera at (0, 2, -8) at once. Without it the move below would count as
    // the first pick-up and nothing would be damped.
    w.Step();
    hero.SetPosition(Vec3(3, 3, 3));
    w.Step();
    const float dt = testing_support::TestGame::FRAME;
    // After one frame x has moved about 0.43 of its 3 units and z about 0.11, while y, with no
    // damping, has gone all the way from 2 to 5.
    ExpectNear(cam.Node().Position(),
               Vec3(3 * engine::DampingFactor(0.5f, dt), 5, -8 + 3 * engine::DampingFactor(2.0f, dt)));
    w.Step(29);  // 0.5 s after the move: x has closed 99 %
    EXPECT_NEAR(cam.Node().Position().x, 3.0f - 0.03f, 1e-3f);
    EXPECT_NEAR(cam.Node().Position().y, 5.0f, 1e-5f);
    // After a quarter of its 2 s damping z still lacks 0.01^0.25, about 0.32, of the 3 units, so
    // it is near -5.95.
    EXPECT_LT(cam.Node().Position().z, -5.0f - 0.5f);  // z is still well behind
}

TEST(VirtualCamera, ADestroyedOrClearedFollowTargetLeavesTheCameraWhereItIs) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        CameraWorld w;
        auto& cam = w.AddCamera("Cam", Vec3(0), 1);
        cam.followDamping = Vec3(0.3f);
        auto& hero = w.AddTarget("Hero", Vec3(0));
        cam.follow = hero;
        cam.lookAt = hero;
        w.Step();
        hero.SetPosition(Vec3(4, 0, 0));
        w.Step(3);  // mid-way through catching up
        const Vec3 frozen = cam.Node().Position();
        const engine::Quat aim = cam.Node().Rotation();
        // 0.05 s of a 0.3 s damping covers about 54 % of the 4 units, so x is near 2.1. The two
        // limits make sure the camera is caught while still moving, or the freeze below would
        // prove nothing.
        ASSERT_GT(frozen.x, 0.5f);
        ASSERT_LT(frozen.x, 3.9f);
        if (destroy) {
            // The camera still holds its references to the hero here and must treat them as empty
            // from now on. The local hero reference must not be used after this line.
            w.Scene().Destroy(hero.Object());
        } else {
            cam.follow.Reset();
            cam.lookAt.Reset();
        }
        // One second is long enough to finish the catch-up if the camera were still chasing the
        // old position.
        w.Step(60);
        ExpectNear(cam.Node().Position(), frozen, 1e-5f);
        EXPECT_NEAR(cameratest::AngleBetween(cam.Node().Rotation(), aim), 0.0f, 1e-3f);
        ExpectNear(w.ShownPosition(), frozen, 1e-5f);
        // Losing a target is ordinary play and must not log a warning.
        EXPECT_EQ(w.game.Log().CountAtLeast(engine::LogLevel::Warning), 0) << w.game.Log().All();
    }
}

TEST(VirtualCamera, LookAtKeepsTheTargetAtItsScreenPosition) {
    struct Case {
        Vec2 screen;
        float fov, aspect;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, 60.0f, 0.5625f},
        {{0.5f, 0.35f}, 60.0f, 0.5625f},  // target below centre: the camera looks above it
        {{0.7f, 0.6f}, 45.0f, 0.5625f},
        {{0.25f, 0.5f}, 50.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        CameraWorld w;
        // The aspect is set on the brain, and aiming needs it because the sideways angle that
        // matches a screen position depends on the width of the view.
        w.brain.aspect = c.aspect;
        auto& cam = w.AddCamera("Cam", Vec3(1, 3, -9), 1);
        cam.fieldOfView = c.fov;
        cam.screenPosition = c.screen;
        auto& hero = w.AddTarget("Hero", Vec3(-2, 0.5f, 1));
        cam.lookAt = hero;
        w.Step();
        // Where the target lands in the camera's view, as tangents of its angles.
        const Vec3 local = glm::inverse(cam.Node().Rotation()) * (hero.Position() - cam.Node().Position());
        // The target must be in front, since the divisions by local.z below would mirror a point
        // behind the camera onto the screen.
        ASSERT_GT(local.z, 0.0f);
        // Tangent of half the vertical view angle, 0.577 at 60 degrees; times the aspect of 0.5625
        // it is 0.325 sideways. Dividing the target's tangents by these gives -1 to 1 across the
        // view, and the 0.5 terms turn that into 0 to 1 with y growing upwards.
        const float half = std::tan(0.5f * c.fov * engine::DEG2RAD);
        EXPECT_NEAR(0.5f + 0.5f * local.x / local.z / (half * c.aspect), c.screen.x, 1e-4f);
        EXPECT_NEAR(0.5f + 0.5f * local.y / local.z / half, c.screen.y, 1e-4f);
        // Upright: the camera's right stays level.
        EXPECT_NEAR(cam.Node().Right().y, 0.0f, 1e-5f);
        // Position is not changed by aiming.
        ExpectNear(cam.Node().Position(), Vec3(1, 3, -9));
    }
}

TEST(VirtualCamera, LookAtDampingCatchesUpWithAMovingTarget) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(0, 0, -10), 1);
    cam.lookAtDamping = 1.0f;
    auto& hero = w.AddTarget("Hero", Vec3(0));
    cam.lookAt = hero;
    // Takes up the hero undamped, so the aim point is known to be the origin before the jump.
    w.Step();
    ExpectNear(cam.Node().Forward(), Vec3(0, 0, 1));
    hero.SetPosition(Vec3(10, 0, 0));
    w.Step();
    // The aim point moved by the damped share of the jump.
    const float moved = 10.0f * engine::DampingFactor(1.0f, testing_support::TestGame::FRAME);
    const Vec3 f = cam.Node().Forward();
    // The aim point slides along x in a plane 10 units ahead, so the tangent of the view direction
    // is its x over 10, about 0.074 after one frame.
    EXPECT_NEAR(f.x / f.z, moved / 10.0f, 1e-4f);
    w.Step(59);  // 1 s after the move: 99 % caught up
    const Vec3 g = cam.Node().Forward();
    // With 60 frames done, the aim point is at 9.9 of 10.
    EXPECT_NEAR(g.x / g.z, 0.99f, 1e-3f);
}

TEST(VirtualCamera, ReadsItsFieldsFromATemplate) {
    testing_support::TempDir dir;
    dir.Write("Rig.prefab.json", R"({
      "name": "Rig",
      "children": [
        { "name": "Hero", "position": [1, 0, 0] },
        { "name": "Cam", "components": [ { "type": "VirtualCamera", "priority": 7, "follow": "@Hero",
            "lookAt": "@Hero", "followOffset": [0, 2, -6], "followDamping": [0.5, 0, 0],
            "lookAtDamping": 0.25, "screenPosition": [0.5, 0.4], "fieldOfView": 35 } ] },
        { "name": "Main Camera", "components": [
            { "type": "CameraBrain", "defaultBlend": { "style": "Linear", "time": 1.5 } } ] }
      ]
    })");
    testing_support::TestGame g("Rig", 1, dir.Path());
    auto* cam = g.Scene().Find("Rig/Cam")->GetComponent<engine::VirtualCamera>();
    auto* brain = g.Scene().Find("Rig/Main Camera")->GetComponent<engine::CameraBrain>();
    ASSERT_TRUE(cam && brain);
    EXPECT_EQ(cam->priority, 7);
    // The name written as @Hero must resolve to the node of that very object in the loaded scene,
    // not to a copy.
    EXPECT_EQ(cam->follow.Get(), &g.Scene().Find("Rig/Hero")->Node());
    EXPECT_EQ(cam->lookAt.Get(), cam->follow.Get());
    EXPECT_EQ(cam->followOffset, Vec3(0, 2, -6));
    EXPECT_EQ(cam->followDamping, Vec3(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(cam->lookAtDamping, 0.25f);
    EXPECT_EQ(cam->screenPosition, Vec2(0.5f, 0.4f));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 35.0f);
    EXPECT_EQ(brain->defaultBlend.style, engine::CameraBlendStyle::Linear);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.5f);
    g.Step();
    // Hero at (1, 0, 0) plus the offset (0, 2, -6). The damping of 0.5 on x does not show, because
    // this is the first frame with the target.
    ExpectNear(cam->Node().Position(), Vec3(1, 2, -6));
    EXPECT_FLOAT_EQ(brain->OutputFieldOfView(), 35.0f);
}

namespace {
// Moves its object in LateUpdate, the way character follow code does.
struct LateMover : engine::Component {
    // Moves a quarter unit each frame, far more than the tolerance of the comparison below, so
    // being one frame late cannot go unnoticed.
    void LateUpdate() override { Node().Translate(Vec3(0.25f, 0, 0)); }
};
}  // namespace

TEST(VirtualCamera, SeesWhatLateUpdateMovedInTheSameFrame) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(0), 1);
    auto& hero = w.AddTarget("Hero", Vec3(0));
    hero.Object().AddComponent<LateMover>();
    cam.follow = hero;
    for (int frame = 1; frame <= 5; ++frame) {
        w.Step();
        // The hero's position is read after the step, with its LateUpdate done. A camera placed
        // before that would trail by 0.25 on x.
        ExpectNear(w.ShownPosition(), hero.Position() + Vec3(0, 0, -10));
    }
    // 5 × 0.25 shows that the mover really ran; a hero standing still would pass the loop as well.
    EXPECT_NEAR(hero.Position().x, 1.25f, 1e-5f);
}
