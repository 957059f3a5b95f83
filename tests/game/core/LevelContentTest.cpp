// The traps and jump pads of the twenty level arenas, met on the real main scene: every
// trap is solid where it stands, and the careless move each arena is built to punish
// ends on one. Level 1 has no trap: a new player who runs the wrong way meets the
// arena's wall and lives.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/enemies/HoverPlatformController.h"
#include "support/MainGame.h"

using game::GameState;
using testing_support::MainGame;

namespace {

void Key(MainGame& m, engine::InputEvent::Kind kind, engine::Key key) {
    m.Scene().Service<engine::Input>().Feed(engine::InputEvent::KeyEvent(kind, key));
}

void NoEnemies(game::GameplayManager& gm) {
    auto settings = std::make_shared<game::GameSettings>(*gm.GameSettings);
    settings->UsingEnemies = false;
    gm.GameSettings = engine::Res<game::GameSettings>(std::move(settings), "Settings/GameSettings");
}

std::string Where(const engine::SceneObject& o) {
    const engine::Vec3 p = o.Node().Position();
    return o.Name() + " at x " + std::to_string(p.x) + ", y " + std::to_string(p.y);
}

}  // namespace

TEST(LevelContent, EveryTrapIsSolidAndTheCarelessMoveOfEachLevelEndsOnOne) {
    struct Case {
        int level;
        // 0: steering left from the start; n: holding right up to the top of the n-th
        // launch, then letting go, which drops the character straight down.
        int letGoAtLaunch;
    };
    const Case cases[] = {{2, 1},  {3, 1},  {4, 1},  {5, 2},  {6, 2},  {7, 2},  {8, 1},  {9, 3},  {10, 3}, {11, 2},
                          {12, 1}, {13, 2}, {14, 3}, {15, 1}, {16, 2}, {17, 3}, {18, 1}, {19, 3}, {20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", c.level); });
        game::GameplayManager& gm = m.Gameplay();
        NoEnemies(gm);  // the run is about the arena: enemies stand in its way from level 4 on
        ASSERT_TRUE(m.WaitForMainMenu());
        const std::vector<engine::SceneObject*> traps = m.Scene().FindAllWithTag("Trap");
        ASSERT_FALSE(traps.empty());
        EXPECT_FALSE(m.Scene().FindAllWithTag("Jumper").empty()) << "a jump pad to use";

        // Outside play a touch ends nothing: the character is dropped onto each trap in
        // turn, and the contact must reach it there.
        game::CharInteractor& touch = *gm.player->interactor;
        engine::Rigidbody& body = *gm.player->rigidBody;
        const engine::Vec3 spawn = gm.player->transform->Position();
        for (engine::SceneObject* trap : traps) {
            SCOPED_TRACE(Where(*trap));
            EXPECT_TRUE(trap->Node().IsChildOf(gm.world->Node()));
            gm.player->transform->SetPosition(trap->Node().Position() + engine::Vec3(0.0f, 1.2f, 0.0f));
            body.SetVelocity(engine::Vec3(0.0f));
            EXPECT_TRUE(m.game.StepUntil([&] { return touch.activeCollisionObject.Get() == trap; }, 40))
                << "the character fell through it";
            gm.player->transform->SetPosition(spawn);
            body.SetVelocity(engine::Vec3(0.0f));
            m.game.Step(5);
        }
        ASSERT_EQ(gm.gameState, GameState::MainMenu);

        m.TapToStart();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        const bool turnBack = c.letGoAtLaunch == 0;
        Key(m, engine::InputEvent::Kind::KeyDown, turnBack ? engine::Key::A : engine::Key::D);
        int launches = 0;
        bool launched = false, held = true;
        for (int f = 0; f < 60 * 15 && gm.gameState == GameState::InGame; ++f) {
            m.game.Step();
            const bool jumping = gm.player->movement->justJumped;
            if (jumping && !launched) ++launches;
            launched = jumping;
            if (!turnBack && held && launches == c.letGoAtLaunch && body.Velocity().y <= 0.0f) {
                Key(m, engine::InputEvent::Kind::KeyUp, engine::Key::D);
                held = false;
            }
        }
        EXPECT_EQ(launches, c.letGoAtLaunch) << "lost after the launch it let go at, not before";
        ASSERT_EQ(gm.gameState, GameState::DeadStage)
            << "still standing at x " << gm.player->transform->Position().x;
        ASSERT_TRUE(touch.activeCollisionObject);
        EXPECT_EQ(touch.activeCollisionObject->Tag(), "Trap")
            << "lost on " << Where(*touch.activeCollisionObject);
    }
}

// The first thing a new player does is often to press and hold without sliding, which
// runs left: on level 1 that meets the arena's wall behind the start, not a trap.
TEST(LevelContent, TurningBackOnLevelOneMeetsAWallAndTheRunGoesOn) {
    MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", 1); });
    game::GameplayManager& gm = m.Gameplay();
    ASSERT_TRUE(m.WaitForMainMenu());
    EXPECT_TRUE(m.Scene().FindAllWithTag("Trap").empty()) << "level 1 teaches without traps";
    m.TapToStart();
    ASSERT_EQ(gm.gameState, GameState::InGame);
    Key(m, engine::InputEvent::Kind::KeyDown, engine::Key::A);
    m.game.StepSeconds(5.0f);
    EXPECT_EQ(gm.gameState, GameState::InGame) << "still running";
    const engine::Vec3 at = gm.player->transform->Position();
    EXPECT_LT(at.x, -4.5f) << "it ran all the way back";
    EXPECT_GT(at.x, -6.5f) << "held by the wall";
    EXPECT_NEAR(at.y, 0.0f, 0.1f) << "on the ground";
    EXPECT_EQ(gm.player->movement->charHp->currentHp, 250) << "no enemy reaches it there";
}

// A character waiting in the main menu stands on ground under its whole body, never on
// a step's corner with one foot over the drop.
TEST(LevelContent, EveryLevelSpawnsTheCharacterOnGroundUnderItsWholeBody) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", level); });
        ASSERT_TRUE(m.WaitForMainMenu());
        const engine::Vec3 feet = m.Gameplay().player->transform->Position();
        EXPECT_NEAR(feet.x, 0.0f, 0.05f) << "the character stays where it was put";
        for (float dx : {-0.35f, 0.35f}) {
            float ground = -1e9f;
            for (const engine::RaycastHit& hit :
                 m.Scene().Physics().RaycastAll({feet.x + dx, feet.y + 2.0f, 0.0f}, {0, -1, 0}, 6.0f, false))
                if (!hit.collider->Object().GetComponentInParent<game::CharMovement>())
                    ground = std::max(ground, hit.point.y);
            EXPECT_NEAR(ground, feet.y, 0.15f) << "ground " << dx << " to the side of the feet";
        }
    }
}

// The level row groups levels in fives, and each group is an island a player knows at a
// glance: its levels stand on that island's ground under its sky, and no two islands
// share either. A level copied from another island without its look fails here.
TEST(LevelContent, EachGroupOfFiveLevelsIsOneIslandWithItsOwnGroundAndSky) {
    const char* const islands[] = {"Meadow", "Dunes", "Frost", "Ember"};
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string island = islands[(level - 1) / 5];
        testing_support::TestGame g;
        engine::SceneObject& world = g.Scene().Instantiate(
            *g.Assets().Load<engine::Template>("Prefabs/Levels/Level" + std::to_string(level)));
        int skies = 0;
        for (const engine::SceneNode* child : world.Node().Children()) {
            if (child->Object().Name() != "Sky") continue;
            ++skies;
            const auto* sky = child->Object().GetComponent<engine::SpriteRenderer>();
            ASSERT_TRUE(sky && sky->sprite);
            EXPECT_EQ(sky->sprite.Path(), "Textures/Sky/" + island);
            EXPECT_GT(child->Position().z, 40.0f) << "far behind everything";
        }
        EXPECT_EQ(skies, 1);
        int ground = 0;
        for (engine::SceneObject* p : g.Scene().FindAllWithTag("Platform")) {
            const auto* r = p->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(r && r->material);
            const std::string path = r->material.Path();
            if (p->GetComponent<game::HoverPlatformController>()) {
                if (island != "Meadow") {
                    EXPECT_EQ(path.rfind("Materials/Islands/" + island, 0), 0u) << path;
                }
                continue;
            }
            EXPECT_EQ(path, "Materials/Islands/" + island + "Earth") << Where(*p);
            ++ground;
        }
        EXPECT_GT(ground, 4);
    }
}

