#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Resources.h"
#include "game/GameTypes.h"
#include "support/TestGame.h"

// Every file in the resource store must load; the first broken one fails with the
// loader's own message, so no broken file can land.
TEST(AllAssets, EveryFileUnderAssetsLoads) {
    game::RegisterGameTypes();
    const auto root = testing_support::AssetsDir();
    engine::Resources store(root);
    int loaded = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string rel = std::filesystem::relative(e.path(), root).generic_string();
        if (rel.ends_with(".md")) continue;
        try {
            store.LoadAny(rel);
            ++loaded;
        } catch (const std::exception& ex) {
            FAIL() << ex.what();
        }
    }
    EXPECT_GT(loaded, 0);
}
