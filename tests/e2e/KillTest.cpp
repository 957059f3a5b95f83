// The game killed outright (SIGKILL: no handler runs, nothing is flushed) at random
// frames while the bot plays, again and again on one data folder. Every write of the
// store is its own committed transaction, so after each kill the store must be whole, no
// coin may be lost, every launch must be counted, and the next run must start normally.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include "support/GameProcess.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;
using testing_support::RawSqlite;

constexpr int KILLS = 20;

std::vector<std::string> Args(const fs::path& data, uint64_t seed) {
    return {"--headless",
            "--autoplay",
            "--report-frames",
            "--seed",
            std::to_string(seed),
            "--assets",
            testing_support::AssetsDir().string(),
            "--data-dir",
            data.string()};
}

int64_t Saved(const fs::path& data, const char* key) {
    const std::string v =
        RawSqlite(data / "prefs.sqlite").Query("SELECT int_value FROM prefs WHERE key = ?1", {key});
    return v.empty() || v == "NULL" ? 0 : std::stoll(v);
}

TEST(Kill, TwentySigkillsAtRandomFramesLoseNothing) {
    testing_support::TempDir dir("orbcast-kill");
    const fs::path data = dir.Path() / "data";
    std::mt19937 random(20261225);  // the same kills every run
    int64_t coins = 0;
    for (int kill = 1; kill <= KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int frame = std::uniform_int_distribution<int>(30, 1800)(random);
        GameProcess game(Args(data, uint64_t(kill)));
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitForLine("frame " + std::to_string(frame) + " ")) << game.Output();
        game.Signal(SIGKILL);
        EXPECT_EQ(game.Wait(), -1) << "killed, not ended";

        RawSqlite store(data / "prefs.sqlite");
        EXPECT_EQ(store.Query("PRAGMA integrity_check"), "ok");
        const int64_t now = Saved(data, "coin");
        EXPECT_GE(now, coins) << "a kill cost coins";
        coins = now;
        EXPECT_EQ(Saved(data, "launch_count"), kill) << "every launch is counted";
    }
    // And the next run starts and ends normally, with everything the killed ones saved.
    auto [code, output] =
        GameProcess::Run({"--headless", "--frames", "30", "--assets", testing_support::AssetsDir().string(),
                          "--data-dir", data.string()});
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(Saved(data, "launch_count"), KILLS + 1);
    EXPECT_GE(Saved(data, "coin"), coins);
}

}  // namespace
