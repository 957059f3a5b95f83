// Pictures drawn from a scene of their own: a clear background instead of the sky,
// straight colours at the edges, and nothing drawn where no GL context is current.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneCapture.h"
#include "support/OffscreenGl.h"

namespace {

// Reads one RGBA pixel from tightly packed rows of four bytes per pixel: at width 64, pixel (32,
// 32) starts at byte (32 * 64 + 32) * 4 = 8320. There is no bounds check, so the buffer's size
// must be checked before the first call.
glm::u8vec4 At(const std::vector<uint8_t>& px, int width, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

// No OffscreenGl is made here: the failure depends on no context being current on this thread.
TEST(SceneCapture, WithoutACurrentContextNothingIsMade) {
    const auto capture = engine::SceneCapture::Create();
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.Kind(), engine::ErrorKind::NotFound);
    EXPECT_NE(capture.Text().find("no GL context"), std::string::npos) << capture.Text();
}

TEST(SceneCapture, DrawsOnAClearBackgroundWithStraightEdgesAndLeavesTheOtherFrameAlone) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    auto created = engine::SceneCapture::Create();
    ASSERT_TRUE(created) << created.Text();
    std::unique_ptr<engine::SceneCapture> capture = std::move(created).Value();

    constexpr int SIZE = 64;
    engine::Scene stage(1);
    stage.Service<engine::Screen>().SetResolution(SIZE, SIZE);
    auto& cam = stage.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.Node().SetPosition({0, 0, -5});
    cam.AddComponent<engine::Camera>().fieldOfView = 30.0f;
    auto& box = stage.CreateObject("Box");
    // The turn makes the box's edges cut across pixels at a slant, which gives the loop at the end
    // partly covered pixels to look at.
    box.Node().SetLocalRotation(engine::EulerToQuat({0, 0, 30}));
    auto& r = box.AddComponent<engine::MeshRenderer>();
    r.SetMesh(std::make_shared<engine::Mesh>(engine::GenerateMesh({})));
    auto m = std::make_shared<engine::Material>(engine::ShaderKind::Unlit);
    m->SetColor(engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    r.SetSharedMaterial(m);

    // The frame another device draws on the same context, before and after a capture.
    engine::Scene game(1);
    game.Service<engine::Screen>().SetResolution(96, 160);
    auto& view = game.CreateObject("Camera");
    view.SetTag("MainCamera");
    view.Node().SetPosition({0, 0, -5});
    view.AddComponent<engine::Camera>();
    // Drawn once before the capture for a reference pixel; this scene holds only a camera, so that
    // pixel is background.
    gl.Draw(game);
    const engine::Color skyBefore = gl.Pixel(48, 150);

    const std::vector<uint8_t> px = capture->Capture(stage, SIZE, SIZE);
    gl.Draw(game);
    // Still the game's 96, not the capture's 64.
    EXPECT_EQ(gl.Width(), 96);
    EXPECT_EQ(gl.Pixel(48, 150), skyBefore) << "the other frame draws as before";
    ASSERT_EQ(px.size(), size_t(SIZE * SIZE * 4));
    // Unlit, so the material colour arrives unshaded: 0.5 * 255 = 127.5, stored as 128.
    EXPECT_EQ(At(px, SIZE, SIZE / 2, SIZE / 2), glm::u8vec4(255, 128, 0, 255));
    EXPECT_EQ(At(px, SIZE, 1, 1).w, 0) << "no sky behind";
    // Every partly covered pixel keeps the box's own colour, not one darkened by coverage.
    int edges = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const glm::u8vec4 p = At(px, SIZE, x, y);
            if (p.w == 0 || p.w == 255) continue;
            ++edges;
            // Colour must not be multiplied by alpha: at half coverage that would give a red of
            // about 128 instead of 255.
            EXPECT_GE(p.x, 245) << x << "," << y;
            EXPECT_NEAR(int(p.y), 128, 12) << x << "," << y;
        }
    // With a single sample a pixel is either covered or not, so finding no soft edges is then
    // correct.
    if (gl.Device().Samples() > 1) {
        EXPECT_GT(edges, 0) << "a turned box has soft edges";
    }
}
