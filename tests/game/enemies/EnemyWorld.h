#pragma once
// Enemies from their real template in the real main scene, on a flat test arena: the
// scene's own level is torn down and replaced by a world of one long platform (top at
// y 0, from x -30 to 30) with the player's character from its template at x 0. The game
// is in play; enemies come from GameplayManager::SpawnEnemy, as spawners make them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/enemies/DamageZoneController.h"
#include "game/enemies/Enemy.h"
#include "game/ui/PointerPanel.h"
#include "support/TestGame.h"

namespace enemytest {

class EnemyWorld : public ::testing::Test {
protected:
    explicit EnemyWorld(uint64_t seed = 1) : game(std::make_unique<testing_support::TestGame>("", seed)) {
        Scene().Instantiate(*game->Assets().Load<engine::Template>("Scenes/Main"));
        EXPECT_TRUE(
            game->StepUntil([] { return game::gameplayManager() && game::gameplayManager()->player; }, 10));
        // The level's own enemies (its spawners ran) go with it.
        game->Step();
        Gameplay().EndSession();
        if (engine::SceneObject* stick = Scene().FindWithTag("Joystick")) Scene().Destroy(*stick);
        game->Step();
        BuildArena();
        SetPlaying(true);
        // The level has been in play past its start grace: enemies may leap (the tests of
        // the grace itself set the clock back).
        Gameplay().playSeconds = game::GameplayManager::START_GRACE;
    }

    std::unique_ptr<testing_support::TestGame> game;

    engine::Scene& Scene() { return game->Scene(); }
    game::GameplayManager& Gameplay() { return *game::gameplayManager(); }
    void SetPlaying(bool playing) {
        Gameplay().gameState = playing ? game::GameState::InGame : game::GameState::MainMenu;
    }

    void BuildArena() {
        game::GameplayManager& gm = Gameplay();
        if (game::PointerPanel* arrows = game::PointerPanel::control.Get()) arrows->ResetPointerArrows();
        gm.world = &Scene().CreateObject("TestArena");
        Scene()
            .Instantiate(*game->Assets().Load<engine::Template>("Prefabs/Entities/Platform"),
                         engine::Vec3(0.0f, -0.5f, 0.0f), engine::QuatIdentity(), &*gm.world)
            .Node()
            .SetLocalScale({60.0f, 1.0f, 3.0f});
        engine::SceneObject& o = Scene().Instantiate(*gm.prefabs.at("Player"), engine::Vec3(0.0f),
                                                     engine::QuatIdentity(), &*gm.world);
        game::Player p;
        p.gameObject = &o;
        p.transform = &o.Node();
        p.rigidBody = o.GetComponent<engine::Rigidbody>();
        p.movement = o.GetComponent<game::CharMovement>();
        p.animator = o.GetComponent<game::CharAnimator>();
        p.interactor = o.GetComponent<game::CharInteractor>();
        gm.player.Set(std::move(p));
        gm.AddHpBar(250, engine::Color(0, 1, 0, 1), *gm.player->movement, 2.35f);
        game->Step(3);
    }

    game::CharMovement& PlayerMovement() { return *Gameplay().player->movement; }
    game::HPBarController& PlayerBar() { return *PlayerMovement().charHp; }
    engine::SceneNode& PlayerNode() { return *Gameplay().player->transform; }
    // Puts the player at `at` at rest.
    void PlacePlayer(engine::Vec3 at) {
        PlayerNode().SetPosition(at);
        Gameplay().player->rigidBody->SetVelocity(engine::Vec3(0.0f));
    }

    // An enemy of `type` standing at `at`, set up and on the ground, the player out of
    // its reach (at x 25 or -25).
    game::Enemy& Spawn(engine::Vec3 at, game::EnemyType type = game::EnemyType::DefaultEnemy) {
        PlacePlayer({at.x < 12.0f ? 25.0f : -25.0f, 0.0f, 0.0f});
        game::Enemy* e = Gameplay().SpawnEnemy(type, at);
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(game->StepUntil([e] { return e->movement && e->isOnPlatform; }, 120))
            << "the enemy lands; at " << e->Node().Position().y << " set up " << bool(e->movement);
        game->StepSeconds(0.5f);  // popped in
        return *e;
    }

    // A living enemy far off that never acts, so that a test's kills do not win the level.
    game::Enemy& Keeper() {
        game::Enemy& e = Spawn({28.0f, 0.0f, 0.0f});
        e.state = game::EnemyState::Win;
        return e;
    }
    // Damage zones in the world now.
    size_t Zones() {
        size_t n = 0;
        for (auto* z : Scene().FindComponents<game::DamageZoneController>())
            if (!z->Object().Destroyed()) ++n;
        return n;
    }
};

}  // namespace enemytest
