// The character's body as drawn: one skin material for every part, and eyes that close
// when they blink. Real drawing through an offscreen GL context.
#include "CharacterFixture.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/OffscreenGl.h"

using chartest::CharacterWorld;

namespace {

struct Census {
    int blue = 0, red = 0, dark = 0;
};

// Counts the body's pixels by colour; the sky is pure green, so it counts as none of them.
Census Count(const testing_support::OffscreenGl& gl) {
    Census c;
    for (int y = 0; y < gl.Height(); ++y)
        for (int x = 0; x < gl.Width(); ++x) {
            engine::Color p = gl.Pixel(x, y);
            if (p.b > p.r + 0.2f && p.b > p.g) ++c.blue;
            if (p.r > p.b + 0.2f && p.r > p.g) ++c.red;
            if (p.r < 0.2f && p.g < 0.2f && p.b < 0.25f) ++c.dark;
        }
    return c;
}

TEST_F(CharacterWorld, OneSkinMaterialColoursEveryPartAndTheEyesCloseWhenTheyBlink) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    game->Scene().Service<engine::Screen>().SetResolution(160, 200);
    auto& cam = game->Scene().CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.Node().SetPosition({0.0f, 1.0f, -3.4f});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = 40.0f;
    camera.skyTopColor = camera.skyBottomColor = engine::Color(0, 1, 0, 1);
    // Facing the camera, eyes open.
    auto c = Spawn(engine::Vec3(0.0f));
    c.object->Node().SetRotation(engine::EulerToQuat({0.0f, 180.0f, 0.0f}));
    c.animator->Play("Blink", 1, 0.0f);
    c.animator->Advance(0.0f);

    gl.Draw(game->Scene());
    const Census blue = Count(gl);
    gl.SavePng(std::string(ORB_BINARY_DIR) + "/character_front.png");
    EXPECT_GT(blue.blue, 2000) << "the body is drawn in its blue skin";
    EXPECT_EQ(blue.red, 0);
    EXPECT_GT(blue.dark, 40) << "two dark eyes";

    // A new skin is one material: every part changes with it.
    auto* skin = c.object->GetComponent<engine::SkinnedMeshRenderer>();
    skin->SetSharedMaterial(game->Assets().Load<engine::Material>("Materials/SkinRed"));
    gl.Draw(game->Scene());
    const Census red = Count(gl);
    EXPECT_LT(red.blue, blue.blue / 100) << "no part kept the old skin";
    EXPECT_NEAR(double(red.red), double(blue.blue), blue.blue * 0.1);

    // Shut eyes: the dark of the eyes nearly goes.
    c.animator->Play("Blink", 1, 3.38f / 3.6f);
    c.animator->Advance(0.0f);
    gl.Draw(game->Scene());
    EXPECT_LT(Count(gl).dark, blue.dark / 3);
}

}  // namespace
