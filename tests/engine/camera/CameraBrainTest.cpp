/*
 * Checks which virtual camera the brain shows and how the view travels when that choice changes.
 * Each case builds its own CameraWorld, changes a priority or removes a camera, and steps frames.
 * The step that notices a change starts the blend at weight 0, so a time of n/60 s into the blend
 * takes n further steps. What is shown is read from the main camera, and the brain is asked for
 * the active camera and progress.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CameraWorld.h"

using cameratest::AngleBetween;
using cameratest::CameraWorld;
using cameratest::ExpectNear;
using engine::Vec3;

TEST(CameraBrain, ShowsTheHighestPriorityAndTiesGoToTheMostRecentlyEnabled) {
    struct Case {
        const char* name;
        std::vector<int> priorities;  // cameras "c0", "c1", ... enabled in this order
        std::vector<int> reEnable;    // then disabled and enabled again, in this order
        std::vector<int> disable;     // then disabled (object deactivated)
        int live;
    };
    const std::vector<Case> cases = {
        {"highest wins wherever it is", {1, 5, 3}, {}, {}, 1},
        {"tie goes to the last enabled", {2, 2, 0}, {}, {}, 1},
        {"re-enabling makes an old camera the most recent", {2, 2, 0}, {0}, {}, 0},
        {"a disabled camera is never live", {1, 5, 3}, {}, {1}, 2},
        {"negative priorities still pick the highest", {-3, -1, -2}, {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraWorld w;
        std::vector<engine::VirtualCamera*> cams;
        // The index doubles as the x position, so the shown position alone tells which camera is
        // live. Priorities {2, 2, 0} with camera 0 enabled again must show x = 0.
        for (size_t i = 0; i < c.priorities.size(); ++i)
            cams.push_back(&w.AddCamera("c" + std::to_string(i), Vec3(float(i), 0, 0), c.priorities[i]));
        // No frame runs between off and on, so the renewed place in the order must come from the
        // enabling itself, not from a step that saw the camera missing.
        for (int i : c.reEnable) {
            cams[size_t(i)]->SetEnabled(false);
            cams[size_t(i)]->SetEnabled(true);
        }
        // Switches off the whole object rather than the component, which must take the camera out
        // of the choice just the same.
        for (int i : c.disable) cams[size_t(i)]->Object().SetActive(false);
        w.Step();
        EXPECT_EQ(w.brain.ActiveCamera(), cams[size_t(c.live)]);
        // This is the first step of a new world, so there is no earlier view to blend from and the
        // position must match at once.
        ExpectNear(w.ShownPosition(), Vec3(float(c.live), 0, 0));
    }
}

TEST(CameraBrain, ChangingPriorityBlendsWithEaseInOutOverTwoSeconds) {
    CameraWorld w;
    auto& a = w.AddCamera("A", Vec3(0, 0, -10), 1, Vec3(0, 0, 0));
    // B differs from A in position, rotation and field of view, so each blended quantity can be
    // checked on its own.
    auto& b = w.AddCamera("B", Vec3(8, 4, -6), 0, Vec3(0, 90, 0));
    a.fieldOfView = 40.0f;
    b.fieldOfView = 60.0f;
    w.Step();
    ASSERT_EQ(w.brain.ActiveCamera(), &a);
    EXPECT_FALSE(w.brain.IsBlending());  // the first camera is cut to
    ExpectNear(w.ShownPosition(), a.Node().Position());

    b.priority = 2;
    w.Step();  // the change is seen: the blend starts at 0
    // The active camera is already B while the picture is still A's: it names the goal of the
    // blend, not what is on screen.
    EXPECT_EQ(w.brain.ActiveCamera(), &b);
    ASSERT_TRUE(w.brain.IsBlending());
    EXPECT_FLOAT_EQ(w.brain.BlendProgress(), 0.0f);
    ExpectNear(w.ShownPosition(), a.Node().Position());
    EXPECT_NEAR(w.brain.OutputFieldOfView(), 40.0f, 1e-4f);

    struct Point {
        int frames;    // frames after the blend started
        float weight;  // 3t² − 2t³ at t = seconds / 2
    };
    // At 30 frames t = 0.5 / 2 = 0.25, and 3 × 0.0625 - 2 × 0.015625 = 0.15625.
    const Point points[] = {{30, 0.15625f}, {60, 0.5f}, {90, 0.84375f}};
    int stepped = 0;
    for (const auto& p : points) {
        SCOPED_TRACE(p.frames);
        // The points count frames from the start of the blend, so only the difference to the last
        // point is stepped.
        w.Step(p.frames - stepped);
        stepped = p.frames;
        EXPECT_NEAR(w.brain.BlendProgress(), p.weight, 1e-4f);
        ExpectNear(w.ShownPosition(), glm::mix(a.Node().Position(), b.Node().Position(), p.weight), 1e-3f);
        EXPECT_NEAR(w.brain.OutputFieldOfView(), 40.0f + 20.0f * p.weight, 1e-3f);
        // The cameras are 90 degrees apart, so the turn away from A must be the same share of 90
        // as the position is of its path.
        EXPECT_NEAR(AngleBetween(w.ShownRotation(), a.Node().Rotation()), 90.0f * p.weight, 0.05f);
    }

    w.Step(120 - stepped);  // 2 s
    EXPECT_FALSE(w.brain.IsBlending());
    EXPECT_FLOAT_EQ(w.brain.BlendProgress(), 1.0f);
    ExpectNear(w.ShownPosition(), b.Node().Position());
    EXPECT_NEAR(AngleBetween(w.ShownRotation(), b.Node().Rotation()), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(w.brain.OutputFieldOfView(), 60.0f);
}

TEST(CameraBrain, BlendSettingsComeFromTheBrain) {
    struct Case {
        engine::CameraBlend blend;
        int frames;
        float expectedWeight;  // share of B shown after `frames` frames of the blend
    };
    // 30 frames are 0.5 s: half of a one-second blend, a quarter of a linear two-second one. Cut
    // ignores its time, and a time of zero finishes at once, so both show B in the very frame that
    // sees the change.
    const Case cases[] = {
        {{engine::CameraBlendStyle::EaseInOut, 1.0f}, 30, 0.5f},
        {{engine::CameraBlendStyle::Linear, 2.0f}, 30, 0.25f},
        {{engine::CameraBlendStyle::Cut, 2.0f}, 0, 1.0f},
        {{engine::CameraBlendStyle::EaseInOut, 0.0f}, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.blend.style));
        CameraWorld w;
        w.brain.defaultBlend = c.blend;
        w.AddCamera("A", Vec3(0, 0, 0), 1);
        auto& b = w.AddCamera("B", Vec3(10, 0, 0), 0);
        w.Step();
        b.priority = 5;
        // The extra frame is the one that notices the priority and starts the blend at 0.
        w.Step(1 + c.frames);
        EXPECT_NEAR(w.ShownPosition().x, 10.0f * c.expectedWeight, 1e-3f);
    }
}

TEST(CameraBrain, ASwitchDuringABlendStartsFromWhatIsShown) {
    CameraWorld w;
    auto& a = w.AddCamera("A", Vec3(0, 0, 0), 3);
    auto& b = w.AddCamera("B", Vec3(10, 0, 0), 0);
    w.Step();
    b.priority = 5;
    w.Step(61);  // halfway: x = 5
    const Vec3 midway = w.ShownPosition();
    ASSERT_NEAR(midway.x, 5.0f, 1e-3f);

    // A's priority of 3 is the highest again, so the brain turns back before B has been reached.
    b.priority = 0;  // back to A
    w.Step();
    EXPECT_EQ(w.brain.ActiveCamera(), &a);
    ExpectNear(w.ShownPosition(), midway, 1e-3f);  // no jump
    w.Step(60);
    // The new blend runs from x = 5 to 0 and is halfway. Had it started from B's own position, x
    // would be 5 here.
    EXPECT_NEAR(w.ShownPosition().x, 2.5f, 1e-3f);
    w.Step(60);
    ExpectNear(w.ShownPosition(), a.Node().Position());
}

TEST(CameraBrain, ADestroyedLiveCameraHandsOverWithoutAJump) {
    CameraWorld w;
    auto& a = w.AddCamera("A", Vec3(0, 0, 0), 1);
    auto& b = w.AddCamera("B", Vec3(10, 0, 0), 2);
    w.Step();
    ASSERT_EQ(w.brain.ActiveCamera(), &b);
    // B can no longer be read after this, so the blend has to start from the last pose shown, x =
    // 10.
    w.Scene().Destroy(b.Object());
    w.Step();
    EXPECT_EQ(w.brain.ActiveCamera(), &a);
    ExpectNear(w.ShownPosition(), Vec3(10, 0, 0));
    w.Step(60);
    EXPECT_NEAR(w.ShownPosition().x, 5.0f, 1e-3f);
    w.Step(60);
    ExpectNear(w.ShownPosition(), Vec3(0, 0, 0));
}

TEST(CameraBrain, WithNoCameraTheViewStaysWhereItWas) {
    CameraWorld w;
    auto& a = w.AddCamera("A", Vec3(3, 2, 1), 1);
    w.Step();
    a.Object().SetActive(false);
    // With no camera left there is nothing to blend towards; the main camera must keep its last
    // pose and not fall back to the origin.
    w.Step(5);
    EXPECT_EQ(w.brain.ActiveCamera(), nullptr);
    ExpectNear(w.ShownPosition(), Vec3(3, 2, 1));
    // Having no virtual camera is a normal state and must not put warnings in the log.
    EXPECT_EQ(w.game.Log().CountAtLeast(engine::LogLevel::Warning), 0);
}
