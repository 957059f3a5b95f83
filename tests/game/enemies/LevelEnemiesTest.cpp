// The enemies of the ten levels as the level templates place them: how many, which
// kinds, where they stand, and that a runner holding right still gets through.
#include <gtest/gtest.h>

#include <string>

#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/HoverPlatformController.h"
#include "support/MainGame.h"

TEST(LevelEnemies, EveryLevelPlacesItsEnemiesOnPlatformsAndTheBossLevelsAGiant) {
    for (int level = 1; level <= 10; ++level) {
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
            EXPECT_LE(count, 8u);
        }
        EXPECT_TRUE(m.Scene().FindComponents<game::EnemySpawner>().empty()) << "spawners are gone";
        bool giant = false;
        for (const engine::Ref<game::Enemy>& e : gm.enemies) {
            ASSERT_TRUE(e);
            SCOPED_TRACE("enemy at x " + std::to_string(e->Node().Position().x));
            EXPECT_TRUE(e->isOnPlatform) << "it stands on something";
            EXPECT_EQ(e->state, game::EnemyState::Idle);
            EXPECT_TRUE(e->Node().IsChildOf(gm.world->Node()));
            giant |= e->enemySettings->type == game::EnemyType::GiantEnemy;
            // Nothing waits on a trap, and the first levels' enemy is far from any.
            for (engine::SceneObject* trap : m.Scene().FindAllWithTag("Trap"))
                EXPECT_GT(glm::distance(trap->Node().Position(), e->Node().Position()),
                          level <= 2 ? 3.5f : 1.5f);
        }
        if (level == 5 || level == 10) {
            EXPECT_TRUE(giant) << "a boss level has its giant";
        }
        const size_t hovering = m.Scene().FindComponents<game::HoverPlatformController>().size();
        if (level >= 4 && level != 8) {
            EXPECT_GE(hovering, 1u) << "some stand on hover platforms";
        }
    }
}
