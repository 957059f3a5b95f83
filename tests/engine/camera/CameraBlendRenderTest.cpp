/*
 * Draws a scene off screen before, during and after a switch between two virtual cameras, and
 * checks that both the lens and the picture move. Samples keeps a coarse grid of pixels from one
 * drawing, and Difference compares a later drawing with it. The two must visit the grid in the
 * same order, since pixels are matched by index alone.
 */
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "support/OffscreenGl.h"
#include "support/TestGame.h"

namespace {

// Adds the three channel differences of each grid pixel and averages over the pixels: 0.01 in each
// channel everywhere gives 0.03. The earlier samples must come from a surface of the same size.
float Difference(const testing_support::OffscreenGl& a, const std::vector<engine::Color>& before) {
    float sum = 0;
    int i = 0;
    for (int y = 0; y < a.Height(); y += 16)
        for (int x = 0; x < a.Width(); x += 16, ++i) {
            engine::Color c = a.Pixel(x, y);
            sum += std::abs(c.r - before[size_t(i)].r) + std::abs(c.g - before[size_t(i)].g) +
                   std::abs(c.b - before[size_t(i)].b);
        }
    return sum / float(i);
}

std::vector<engine::Color> Samples(const testing_support::OffscreenGl& gl) {
    std::vector<engine::Color> out;
    for (int y = 0; y < gl.Height(); y += 16)
        for (int x = 0; x < gl.Width(); x += 16) out.push_back(gl.Pixel(x, y));
    return out;
}

}  // namespace

// Switching views in the render test scene: the picture eases from one view to the
// other over the blend, and the main camera's lens follows the live camera's.
TEST(CameraBlendRender, SwitchingViewsBlendsThePicture) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    testing_support::TestGame game("Scenes/RenderTest");
    auto& scene = game.Scene();
    engine::Camera* lens = engine::Camera::Main(scene);
    ASSERT_NE(lens, nullptr);
    auto& brain = lens->Object().AddComponent<engine::CameraBrain>();
    (void)brain;

    auto& wide = scene.CreateObject("Wide").AddComponent<engine::VirtualCamera>();
    // Wide takes over the lens's own pose, and its higher priority makes it the view the switch
    // starts from.
    wide.Node().SetPositionAndRotation(lens->Node().Position(), lens->Node().Rotation());
    wide.fieldOfView = 50.0f;
    wide.priority = 1;
    auto& close = scene.CreateObject("Close").AddComponent<engine::VirtualCamera>();
    close.Node().SetPositionAndRotation({2.5f, 1.6f, -4.0f}, engine::EulerToQuat({8, -25, 0}));
    close.fieldOfView = 35.0f;
    close.priority = 0;

    // Lets the brain settle on Wide before the starting picture is taken.
    game.Step(30);
    gl.Draw(scene);
    auto start = Samples(gl);

    close.priority = 2;
    game.Step(60);  // one second into the two-second blend
    // Half of the way from 50 to 35 degrees is 42.5. The tolerance covers the first of the 60
    // frames, which only starts the blend.
    EXPECT_NEAR(lens->fieldOfView, 42.5f, 1.0f) << "halfway in the eased blend";
    gl.Draw(scene);
    ASSERT_TRUE(gl.SavePng((std::filesystem::path(ORB_BINARY_DIR) / "CameraBlendMid.png").string()));
    auto mid = Samples(gl);
    // Must be computed before the next Draw, because Difference reads the pixels currently on the
    // surface.
    const float startToMid = Difference(gl, start);

    // 150 frames have now passed since the switch, more than the 120 of the blend, so the lens
    // must have arrived at Close.
    game.Step(90);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 35.0f);
    EXPECT_NEAR(glm::distance(lens->Node().Position(), close.Node().Position()), 0.0f, 1e-3f);
    gl.Draw(scene);
    ASSERT_TRUE(gl.SavePng((std::filesystem::path(ORB_BINARY_DIR) / "CameraBlendEnd.png").string()));
    EXPECT_GT(startToMid, 0.02f) << "mid-blend the view has moved";
    EXPECT_GT(Difference(gl, mid), 0.02f) << "and it goes on moving to the close view";
}
