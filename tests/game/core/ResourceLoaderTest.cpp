#include <gtest/gtest.h>

#include "game/core/GameSettings.h"
#include "game/core/ResourceLoader.h"
#include "support/TestGame.h"

using game::ResourceLoader;
using testing_support::TestGame;

TEST(ResourceLoader, MissingResourcesRaiseTheNotFoundMessage) {
    TestGame g;
    try {
        (void)ResourceLoader::LoadPrefab("Prefabs/Levels/Level999");
        FAIL();
    } catch (const engine::ResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "...no file found - please check the configuration");
    }
    try {
        (void)ResourceLoader::Load<engine::TextAsset>("Audio/Nope", std::string("Audio/Nope") + ResourceLoader::NOT_FOUND);
        FAIL();
    } catch (const engine::ResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Audio/Nope...no file found - please check the configuration");
    }
}

TEST(ResourceLoader, EnemySettingsForTheThreeLoadedTypesDiffer) {
    TestGame g;
    auto d = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/DefaultEnemy");
    auto f = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/FasterEnemy");
    auto gi = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/GiantEnemy");
    EXPECT_NE(d->maxHp, gi->maxHp);
    EXPECT_GT(gi->scale.x, d->scale.x);
    EXPECT_LT(f->scale.x, d->scale.x);
    EXPECT_NE(d->skinColor, f->skinColor);
    auto s = ResourceLoader::Load<game::GameSettings>("Settings/GameSettings");
    EXPECT_TRUE(s->UsingPlayerNames && s->UsingEnemyNames && s->UsingHaptic && s->UsingMute);
}
