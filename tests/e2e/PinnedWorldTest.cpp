// Each recording and a seeded bot run end in the world pinned in support/PinnedWorlds.h.
// A difference means the game now plays otherwise: if that was meant, regenerate the table
// with tools/pin_worlds.py and say in the commit why the worlds moved.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/PinnedWorlds.h"
#include "support/TempDir.h"

TEST(PinnedWorld, EachRecordingAndTheSeededBotEndInThePinnedWorld) {
    const int column = testing_support::PinnedColumn();
    if (column < 0) GTEST_SKIP() << "no world hashes are pinned for this build";
    testing_support::TempDir dir("orbcast-pinned");
    for (const testing_support::PinnedWorld& world : testing_support::kPinnedWorlds) {
        SCOPED_TRACE(world.name);
        const std::filesystem::path state = dir.Path() / (std::string(world.name) + ".json");
        auto [code, output] = testing_support::GameProcess::Run(
            testing_support::PinnedWorldArgs(world, dir.Path() / world.name, state));
        ASSERT_EQ(code, 0) << output;
        std::ifstream in(state);
        const nlohmann::json s = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(s.is_object() && s["worldHash"].is_string()) << output;
        EXPECT_EQ(s["worldHash"].get<std::string>(), world.hashes[column])
            << "pinned for " << testing_support::kPinnedColumns[column];
    }
}
