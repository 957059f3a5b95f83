// Real drawing through an offscreen GL context: the pixels a player would see.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "support/OffscreenGl.h"
#include "support/TestGame.h"

namespace {

using engine::Color;
using engine::Vec3;

float Distance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Where the build keeps what tests leave behind for people to look at.
std::filesystem::path ArtefactDir() {
    return ORB_BINARY_DIR;
}

struct SmallWorld {
    engine::Scene scene{1};
    std::shared_ptr<engine::Mesh> cube = std::make_shared<engine::Mesh>(engine::GenerateMesh({}));
    SmallWorld() {
        scene.Service<engine::Screen>().SetResolution(160, 160);
        auto& cam = scene.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0, 0, -5});
        cam.AddComponent<engine::Camera>().fieldOfView = 40.0f;
    }
    engine::MeshRenderer& Box(Vec3 at, engine::ShaderKind shader, Color color, Vec3 scale = Vec3(1.0f)) {
        auto& o = scene.CreateObject("Box");
        o.Node().SetLocal(at, engine::QuatIdentity(), scale);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.SetMesh(cube);
        auto m = std::make_shared<engine::Material>(shader);
        m->SetColor(color);
        m->SetColor("_ColorDimCurve", Color(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f));
        m->SetColor("_OutlineColor", Color(0, 0, 0));
        r.SetSharedMaterial(m);
        return r;
    }
};

TEST(OffscreenRender, FlatColourSkyAndDepthOrder) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    SmallWorld w;
    w.Box({0, 0, 0}, engine::ShaderKind::Unlit, Color(1, 0, 0));
    // Nearer and smaller: wins the centre; farther and bigger: shows around it.
    w.Box({0, 0, -1}, engine::ShaderKind::Unlit, Color(0, 1, 0), Vec3(0.4f));
    w.Box({0, 0, 3}, engine::ShaderKind::Unlit, Color(0, 0, 1), Vec3(6, 6, 1));
    gl.Draw(w.scene);
    EXPECT_LT(Distance(gl.Pixel(80, 80), Color(0, 1, 0)), 0.05f);
    EXPECT_LT(Distance(gl.Pixel(80, 100), Color(1, 0, 0)), 0.05f);
    EXPECT_LT(Distance(gl.Pixel(80, 155), Color(0, 0, 1)), 0.05f);

    // With the big box gone, the sky gradient shows: lighter at the bottom.
    w.scene.Destroy(*w.scene.Roots().back());
    w.scene.Frame(1.0f / 60.0f);
    gl.Draw(w.scene);
    Color top = gl.Pixel(5, 155), bottom = gl.Pixel(5, 5);
    EXPECT_GT(bottom.r + bottom.g, top.r + top.g + 0.2f);
    EXPECT_GT(top.b, 0.8f);
}

TEST(OffscreenRender, ToonShadingBandsAndOutline) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    SmallWorld w;
    // Turned so that the camera sees the lit left face and the shadowed right face.
    auto& r = w.Box({0, 0, 0}, engine::ShaderKind::Toon, Color(0.2f, 0.6f, 1.0f));
    r.Node().SetLocalEulerAngles({0, 45, 0});
    w.scene.Render().lightDirection = glm::normalize(Vec3(-1, 0.3f, -0.2f));
    gl.Draw(w.scene);
    Color lit = gl.Pixel(65, 80), shade = gl.Pixel(95, 80);
    EXPECT_LT(Distance(lit, Color(0.2f, 0.6f, 1.0f)), 0.15f) << lit.r << " " << lit.g << " " << lit.b;
    EXPECT_LT(Distance(shade, Color(0.1f, 0.3f, 0.5f)), 0.12f) << shade.r << " " << shade.g << " " << shade.b;
    // The outline: dark pixels just outside the silhouette, on the left edge's row.
    int darkest = 0;
    float darkness = 3.0f;
    for (int x = 30; x < 65; ++x) {
        Color c = gl.Pixel(x, 80);
        if (c.r + c.g + c.b < darkness) {
            darkness = c.r + c.g + c.b;
            darkest = x;
        }
    }
    EXPECT_LT(darkness, 0.2f) << "no outline found left of the cube (darkest at x=" << darkest << ")";

    // A full hit tint turns the lit face red-white.
    r.GetMaterial().SetFloat("_TextureImpact", 0.0f);
    gl.Draw(w.scene);
    Color hit = gl.Pixel(65, 80);
    EXPECT_GT(hit.r, 0.9f);
    EXPECT_LT(hit.b, 0.75f);
}

TEST(OffscreenRender, BlobShadowDarkensTheGroundUnderAnObject) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    SmallWorld w;
    auto& cam = *w.scene.Find("Camera");
    cam.Node().SetPosition({0, 4, -4});
    cam.Node().LookAt({0, 0, 0});
    w.Box({0, -0.5f, 0}, engine::ShaderKind::Unlit, Color(0.9f, 0.9f, 0.9f), Vec3(6, 1, 6));
    auto& caster = w.scene.CreateObject("Caster");
    caster.Node().SetPosition({0, 0.5f, 0});
    caster.AddComponent<engine::BlobShadow>().opacity = 0.6f;
    gl.Draw(w.scene);
    engine::Camera& c = *engine::Camera::Main(w.scene);
    Vec3 under = c.WorldToScreenPoint({0, 0, 0}), away = c.WorldToScreenPoint({2, 0, 2});
    Color a = gl.Pixel(int(under.x), int(under.y)), b = gl.Pixel(int(away.x), int(away.y));
    EXPECT_LT(a.r + a.g + a.b, b.r + b.g + b.b - 0.5f);
    // Lifted far above the ground, the shadow fades out.
    caster.Node().SetPosition({0, 10.0f, 0});
    gl.Draw(w.scene);
    Color c2 = gl.Pixel(int(under.x), int(under.y));
    EXPECT_LT(Distance(c2, b), 0.05f);
}

TEST(OffscreenRender, SlantedEdgesAreSmoothedEitherWayAndFlatAreasKeptExact) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    SmallWorld w;
    // A red box turned 30 degrees about the view axis, over a blue wall: two colours only,
    // so a pixel of neither is one an edge was smoothed into.
    engine::MeshRenderer& box = w.Box({0, 0, 0}, engine::ShaderKind::Unlit, Color(1, 0, 0), Vec3(1.6f));
    box.Node().SetLocalRotation(engine::AngleAxis(30.0f, {0, 0, 1}));
    w.Box({0, 0, 3}, engine::ShaderKind::Unlit, Color(0, 0, 1), Vec3(8, 8, 1));
    const auto smoothed = [&gl] {
        int n = 0;
        for (int y = 0; y < gl.Height(); ++y)
            for (int x = 0; x < gl.Width(); ++x) {
                const Color c = gl.Pixel(x, y);
                if (Distance(c, Color(1, 0, 0)) > 0.15f && Distance(c, Color(0, 0, 1)) > 0.15f) ++n;
            }
        return n;
    };
    for (engine::EdgeSmoothing mode : {engine::EdgeSmoothing::Multisample, engine::EdgeSmoothing::Filter}) {
        SCOPED_TRACE(mode == engine::EdgeSmoothing::Filter ? "edge filter" : "multisampling");
        gl.Device().SetEdgeSmoothing(mode);
        gl.Draw(w.scene);
        EXPECT_EQ(gl.Device().Samples() > 1, mode == engine::EdgeSmoothing::Multisample);
        // The box's four edges are about 4 x 70 pixels long: most of their pixels blend.
        EXPECT_GT(smoothed(), 120);
        EXPECT_LT(smoothed(), 1200) << "only edges blend";
        EXPECT_LT(Distance(gl.Pixel(80, 80), Color(1, 0, 0)), 0.02f);
        EXPECT_LT(Distance(gl.Pixel(5, 5), Color(0, 0, 1)), 0.02f);
    }
}

// The render test scene as the game draws it at frame 30, kept as a build artefact.
TEST(OffscreenRender, RenderTestSceneScreenshot) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    testing_support::TestGame game("Scenes/RenderTest");
    game.Step(30);
    gl.Draw(game.Scene());
    auto file = ArtefactDir() / "RenderTest.png";
    ASSERT_TRUE(gl.SavePng(file.string())) << file;
    engine::Camera& cam = *engine::Camera::Main(game.Scene());
    auto at = [&](Vec3 world) {
        Vec3 s = cam.WorldToScreenPoint(world);
        return gl.Pixel(int(s.x), int(s.y));
    };
    engine::SceneObject* blue = game.Scene().Find("RenderTest/Blue");
    ASSERT_NE(blue, nullptr);
    Color blueBody = at(blue->Node().Position() + Vec3(0, 0.8f, 0));
    EXPECT_GT(blueBody.b, blueBody.r + 0.3f) << "the blue character's body";
    Color sky = gl.Pixel(gl.Width() / 2, gl.Height() - 4);
    EXPECT_GT(sky.b, 0.8f);
    EXPECT_GT(sky.b, sky.r + 0.2f);
}

}  // namespace
