// Enemies drawn as the game draws them (offscreen GL), written to the build folder for
// a person to look at: enemy_windup.png (the wind-up over its growing zone),
// enemy_leap.png (in the air), enemy_limp.png (caught, lying limp), enemy_types.png
// (the three kinds side by side) and enemy_arrow.png (an enemy off screen and its arrow).
#include <gtest/gtest.h>

#include <filesystem>

#include "EnemyWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "game/camera/CameraManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/character/NameController.h"
#include "game/ui/GUIManager.h"
#include "support/OffscreenGl.h"

using game::Enemy;
using game::EnemyState;

namespace {

std::filesystem::path Out(const char* file) {
    return std::filesystem::path(ORB_BINARY_DIR) / file;
}

class EnemyPictures : public enemytest::EnemyWorld {
protected:
    EnemyPictures() {
        game::cameraManager()->BindAllCameras(Gameplay().player->transform, game::CameraState::Default);
        // The play screen, as a player sees it.
        SetPlaying(false);
        game->StepUntil([] { return !game::uiManager()->InTransition(); }, 120);
        Gameplay().StartGame();
        game->StepSeconds(0.5f);
        SetPlaying(true);
    }
    void Shot(testing_support::OffscreenGl& gl, const char* file) {
        gl.Draw(Scene());
        EXPECT_TRUE(gl.SavePng(Out(file).string())) << file;
    }
    // Lets the camera settle on the player.
    void Settle() { game->StepSeconds(2.5f); }
    // How many pixels of the picture are close to `c`.
    int PixelsNear(testing_support::OffscreenGl& gl, engine::Color c, float tolerance, int x0, int y0, int x1,
                   int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const engine::Color p = gl.Pixel(x, y);
                if (std::abs(p.r - c.r) < tolerance && std::abs(p.g - c.g) < tolerance &&
                    std::abs(p.b - c.b) < tolerance)
                    ++n;
            }
        return n;
    }
};

TEST_F(EnemyPictures, WindUpLeapLimpTypesAndArrow) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    Keeper();  // the level goes on when the others die
    Enemy& e = Spawn({-1.6f, 0.0f, 0.0f});
    PlacePlayer({1.4f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 10));
    game->StepSeconds(0.9f);
    Shot(gl, "enemy_windup.png");
    ASSERT_TRUE(game->StepUntil([&] { return e.Node().Position().x > -0.4f; }, 90));
    Shot(gl, "enemy_leap.png");
    PlacePlayer({4.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::Idle; }, 200));
    PlacePlayer({20.0f, 0.0f, 0.0f});
    game->StepSeconds(0.5f);
    e.Node().SetPosition({-1.0f, 0.0f, 0.0f});
    PlacePlayer({2.0f, 0.0f, 0.0f});
    e.GetHit();
    game->StepSeconds(0.45f);
    Shot(gl, "enemy_limp.png");
    EXPECT_TRUE(e.ragdoll->IsLimp());
    e.Die();
    game->StepSeconds(5.5f);  // gone

    SetPlaying(false);  // standing for their picture, not attacking
    Spawn({-2.6f, 0.0f, 0.0f}, game::EnemyType::DefaultEnemy);
    Spawn({0.0f, 0.0f, 0.0f}, game::EnemyType::FasterEnemy);
    Spawn({2.8f, 0.0f, 0.0f}, game::EnemyType::GiantEnemy);
    PlacePlayer({0.0f, 0.0f, -2.6f});  // in front of them: the camera frames them
    Gameplay().player->rigidBody->SetConstraints(engine::Freeze::All);
    Gameplay().player->gameObject->Node().SetLocalScale(engine::Vec3(0.001f));
    Settle();
    Shot(gl, "enemy_types.png");

    Gameplay().player->gameObject->Node().SetLocalScale(engine::Vec3(1.0f));
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    Gameplay().player->rigidBody->SetConstraints(engine::Freeze::PositionZ | engine::Freeze::Rotation);
    SetPlaying(true);
    Settle();
    Shot(gl, "enemy_arrow.png");
    // The arrows of the three stand at the right edge in light red.
    EXPECT_GT(PixelsNear(gl, {1.0f, 0.5f, 0.5f, 1.0f}, 0.12f, gl.Width() - 110, 0, gl.Width(), gl.Height()),
              20)
        << "no light-red arrow at the right edge";
}

}  // namespace

namespace {

// A block of scenery stands between the camera and an enemy: its name label and its
// health bar still show over it (enemy_label_over_wall.png).
TEST_F(EnemyPictures, NameLabelsAndBarsDrawOverTheSceneryInFront) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    SetPlaying(false);
    Enemy& e = Spawn({1.2f, 0.0f, 0.0f});
    PlacePlayer({-1.2f, 0.0f, 0.0f});
    engine::SceneObject& wall =
        Scene().Instantiate(*game->Assets().Load<engine::Template>("Prefabs/Entities/Platform"),
                            engine::Vec3(1.2f, 2.0f, -1.6f), engine::QuatIdentity(), &*Gameplay().world);
    wall.Node().SetLocalScale({2.6f, 6.0f, 0.4f});
    Settle();
    Shot(gl, "enemy_label_over_wall.png");
    const engine::Camera& cam = *Scene().Render().MainCamera();
    auto* label = e.Object().GetComponentInChildren<game::NameController>();
    ASSERT_NE(label, nullptr);
    const engine::Vec3 at = cam.WorldToScreenPoint(label->textName->Node().Position());
    const int x = int(at.x), y = int(at.y);
    EXPECT_GT(PixelsNear(gl, {1, 1, 1, 1}, 0.1f, x - 60, y - 15, x + 60, y + 15), 15) << "the name shows";
    const engine::Vec3 bar = cam.WorldToScreenPoint(e.movement->charHp->Node().Position());
    EXPECT_GT(PixelsNear(gl, {1, 0, 0, 1}, 0.15f, int(bar.x) - 70, int(bar.y) - 12, int(bar.x) + 70,
                         int(bar.y) + 12),
              40)
        << "the red bar shows";
}

}  // namespace
