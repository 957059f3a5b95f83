/*
 * Checks the noise function, the component that shakes a camera's view with it, and the loading of
 * noise profiles. A profile holds lists of waves, each a frequency and an amplitude, for the axes
 * of position and rotation. The shake is added to the main camera's pose only, so tests find it by
 * comparing the shown position with the virtual camera's own node. Most tests build their profile
 * in memory through Profile, and the last one reads it from files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CameraWorld.h"
#include "engine/camera/PerlinNoise.h"

using cameratest::CameraWorld;
using cameratest::ExpectNear;
using engine::Vec3;

namespace {

// Moves the profile into shared storage and gives it a label in place of an asset path, so a test
// can assign it without a resource store.
engine::Res<engine::NoiseProfile> Profile(engine::NoiseProfile p) {
    return {std::make_shared<engine::NoiseProfile>(std::move(p)), "test"};
}

// Position x adds up two waves, while channels left empty, such as position z, do not move.
engine::NoiseProfile Wobble() {
    engine::NoiseProfile p;
    p.position.x = {{1.0f, 0.4f}, {3.0f, 0.1f}};
    p.position.y = {{1.3f, 0.4f}};
    p.rotation.z = {{0.7f, 6.0f}};
    return p;
}

}  // namespace

TEST(PerlinNoise, StaysInRangeIsSmoothAndPassesHalfAtWholeNumbers) {
    float lo = 1.0f, hi = 0.0f, biggestStep = 0.0f;
    float previous = engine::PerlinNoise(-50.0f);
    // Walks from -50 to 50 in steps of 0.001. Each x is computed from the index rather than by
    // adding up steps, so rounding errors do not build up.
    for (int i = 1; i <= 100000; ++i) {
        const float x = -50.0f + float(i) * 0.001f;
        const float v = engine::PerlinNoise(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        biggestStep = std::max(biggestStep, std::abs(v - previous));
        previous = v;
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.3f);  // it really varies
    EXPECT_GT(hi, 0.7f);
    EXPECT_LT(biggestStep, 0.002f);  // no jumps between neighbours 0.001 apart
    // Gradient noise is zero at whole numbers, which becomes 0.5 once shifted into the range 0 to
    // 1. A negative number is included because rounding towards zero would pick the wrong cell
    // there.
    for (int x : {-7, 0, 3, 1000}) EXPECT_FLOAT_EQ(engine::PerlinNoise(float(x)), 0.5f);
    EXPECT_EQ(engine::PerlinNoise(12.345f), engine::PerlinNoise(12.345f));
}

TEST(CameraNoise, AmplitudeGainScalesTheNoiseAndZeroMutesIt) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(1, 2, -10), 1);
    auto& noise = cam.Object().AddComponent<engine::CameraNoise>();
    noise.profile = Profile(Wobble());
    noise.amplitudeGain = 0.0f;
    for (int i = 0; i < 30; ++i) {
        w.Step();
        // The tolerance is zero: muted noise must leave the pose exactly as it was, without even a
        // tiny remainder.
        ExpectNear(w.ShownPosition(), Vec3(1, 2, -10), 0.0f);
        EXPECT_EQ(w.ShownRotation(), cam.Node().Rotation());
    }

    // The same noise time at gain 1 and gain 2: the offset doubles.
    noise.amplitudeGain = 1.0f;
    const engine::CameraNoise::Offset one = noise.CurrentOffset();
    noise.amplitudeGain = 2.0f;
    const engine::CameraNoise::Offset two = noise.CurrentOffset();
    // Guards the two checks below, which a zero offset would pass without proving anything.
    EXPECT_GT(glm::length(one.position), 1e-3f);
    ExpectNear(two.position, one.position * 2.0f, 1e-6f);
    ExpectNear(two.rotation, one.rotation * 2.0f, 1e-5f);
}

TEST(CameraNoise, FrequencyGainSetsHowFastNoiseTimeRuns) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(0), 1);
    auto& noise = cam.Object().AddComponent<engine::CameraNoise>();
    noise.profile = Profile(Wobble());
    noise.frequencyGain = 0.5f;
    w.Step(60);
    // 60 frames are 1 s, and at gain 0.5 noise time advances by half of that.
    EXPECT_NEAR(noise.NoiseTime(), 0.5, 1e-4);
    noise.frequencyGain = 0.0f;
    // One frame runs at gain 0 before the position is read, so the 30 frames after it are compared
    // with a view that already stands still.
    w.Step();
    const Vec3 held = w.ShownPosition();
    w.Step(30);
    EXPECT_NEAR(noise.NoiseTime(), 0.5, 1e-4);
    ExpectNear(w.ShownPosition(), held, 0.0f);  // still, but still offset
    EXPECT_GT(glm::length(held - cam.Node().Position()), 1e-3f);
}

TEST(CameraNoise, MovesTheViewInTheCameraOwnSpaceAndNeverTheCameraOrItsTarget) {
    CameraWorld w;
    auto& cam = w.AddCamera("Cam", Vec3(0), 1);
    auto& hero = w.AddTarget("Hero", Vec3(5, 0, 0));
    cam.follow = hero;
    // The follow point is 5 - 10 = -5 on x, and looking at the hero from there turns the camera's
    // right away from the world's x axis. Noise applied in world space would show up in shake.x.
    cam.followOffset = Vec3(-10, 0, 0);  // beside the hero, looking along +X
    cam.lookAt = hero;
    auto& noise = cam.Object().AddComponent<engine::CameraNoise>();
    engine::NoiseProfile sideways;
    sideways.position.x = {{2.0f, 1.0f}};  // the camera's own right only
    noise.profile = Profile(sideways);

    float largest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        w.Step();
        ExpectNear(cam.Node().Position(), Vec3(-5, 0, 0), 1e-5f);
        ExpectNear(hero.Position(), Vec3(5, 0, 0), 0.0f);
        const Vec3 shake = w.ShownPosition() - cam.Node().Position();
        // Along the camera's right, which for a camera looking along +X is world −Z.
        ExpectNear(cam.Node().Right(), Vec3(0, 0, -1), 1e-5f);
        EXPECT_NEAR(shake.x, 0.0f, 1e-5f);
        EXPECT_NEAR(shake.y, 0.0f, 1e-5f);
        EXPECT_LE(std::abs(shake.z), 0.5f + 1e-5f);  // (noise − 0.5) × amplitude
        largest = std::max(largest, std::abs(shake.z));
    }
    // Without this the loop would also pass with no shake at all.
    EXPECT_GT(largest, 0.05f);
}

TEST(CameraNoise, ProfilesLoadAsSettingsRecords) {
    testing_support::TempDir dir;
    dir.Write("Noise/Handheld.asset.json", R"({ "type": "NoiseProfile",
        "position": { "x": [ { "frequency": 0.5, "amplitude": 0.2 } ] },
        "rotation": { "y": [ { "frequency": 2, "amplitude": 1 }, { "frequency": 7, "amplitude": 0.25 } ] } })");
    // Channels are named x, y and z, so w has to be refused rather than skipped.
    dir.Write("Noise/Broken.asset.json", R"({ "type": "NoiseProfile", "position": { "w": [] } })");
    engine::Resources store(dir.Path());
    auto p = store.Load<engine::NoiseProfile>("Noise/Handheld");
    ASSERT_EQ(p->position.x.size(), 1u);
    EXPECT_FLOAT_EQ(p->position.x[0].amplitude, 0.2f);
    ASSERT_EQ(p->rotation.y.size(), 2u);
    EXPECT_FLOAT_EQ(p->rotation.y[1].frequency, 7.0f);
    // A channel the file does not mention stays empty, which means no movement on that axis.
    EXPECT_TRUE(p->position.y.empty());
    try {
        (void)store.Load<engine::NoiseProfile>("Noise/Broken");
        FAIL() << "an unknown channel must not load";
    } catch (const engine::AssetError& e) {
        // The message must name the file and the bad field, which is why the exception is caught
        // here instead of only being expected.
        EXPECT_NE(std::string(e.what()).find("Broken.asset.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("w"), std::string::npos) << e.what();
    }
}
