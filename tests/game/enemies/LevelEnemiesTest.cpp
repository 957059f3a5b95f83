// The enemies of the twenty levels as the level templates place them: how many, which
// kinds, where they stand, and that from level 4 on some stand in the runner's way.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/HoverPlatformController.h"
#include "support/MainGame.h"

TEST(LevelEnemies, EveryLevelPlacesItsEnemiesOnPlatformsAndTheBossLevelsAGiant) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing_support::MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", level); });
        ASSERT_TRUE(m.WaitForMainMenu());
        m.game.StepSeconds(1.0f);
        game::GameplayManager& gm = m.Gameplay();
        const size_t count = gm.enemies.size();
        if (level <= 2) {
            EXPECT_EQ(count, 1u) << "the first levels teach with one enemy";
        } else {
            EXPECT_GE(count, 3u);
            EXPECT_LE(count, 10u);
        }
        EXPECT_TRUE(m.Scene().FindComponents<game::EnemySpawner>().empty()) << "spawners are gone";
        bool giant = false;
        int inTheWay = 0;  // on the ground between the start and the finish line
        const float finishX = m.Scene().FindWithTag("FinishLine")->Node().Position().x;
        for (const engine::Ref<game::Enemy>& e : gm.enemies) {
            ASSERT_TRUE(e);
            SCOPED_TRACE("enemy at x " + std::to_string(e->Node().Position().x));
            EXPECT_TRUE(e->isOnPlatform) << "it stands on something";
            // Out of its reach of the character's start: nothing can leap at a player who
            // has not moved yet.
            EXPECT_GE(glm::distance(e->Node().Position(), gm.GameSettings->playerSpawnPoint), e->jumpAttackDistance);
            EXPECT_EQ(e->state, game::EnemyState::Idle);
            EXPECT_TRUE(e->Node().IsChildOf(gm.world->Node()));
            giant |= e->enemySettings->type == game::EnemyType::GiantEnemy;
            const engine::Vec3 at = e->Node().Position();
            if (at.x > 3.0f && at.x < finishX)
                for (const engine::RaycastHit& hit :
                     m.Scene().Physics().RaycastAll(at + engine::Vec3(0, 0.5f, 0), {0, -1, 0}, 1.5f, false)) {
                    const engine::SceneObject& under = hit.collider->Object();
                    if (under.Tag() == "Platform" && !under.GetComponent<game::HoverPlatformController>() &&
                        under.Node().LocalScale().y >= 1.0f) {
                        ++inTheWay;
                        break;
                    }
                }
            // Nothing waits on a trap, and the first levels' enemy is far from any.
            for (engine::SceneObject* trap : m.Scene().FindAllWithTag("Trap"))
                EXPECT_GT(glm::distance(trap->Node().Position(), e->Node().Position()),
                          level <= 2 ? 3.5f : 1.5f);
        }
        if (level % 5 == 0) {
            EXPECT_TRUE(giant) << "an island's fifth level is its boss level, with a giant";
        }
        if (level >= 4) {
            EXPECT_GE(inTheWay, 1) << "a runner who ignores the enemies meets one on the ground";
        } else {
            EXPECT_EQ(inTheWay, 0) << "the first levels keep their enemies out of the run";
        }
        const size_t hovering = m.Scene().FindComponents<game::HoverPlatformController>().size();
        if (level >= 4 && level != 8) {
            EXPECT_GE(hovering, 1u) << "some stand on hover platforms";
        }
    }
}
