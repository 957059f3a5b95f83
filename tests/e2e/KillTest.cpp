// The game killed outright (SIGKILL: no handler runs, nothing is flushed) at random
// frames while the bot plays, again and again on one data folder. Every write of the
// store is its own committed transaction, so after each kill the store must be whole, no
// coin may be lost, every launch must be counted, and the next run must start normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "support/KillRun.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

using testing_support::KillRun;
using testing_support::KillOutcome;

constexpr int KILLS = 20;

TEST(Kill, TwentySigkillsAtRandomFramesLoseNothing) {
    testing_support::TempDir dir("orbcast-kill");
    KillRun run(dir.Path() / "data", testing_support::AssetsDir());
    std::mt19937 random(20261225);  // the same kills every run
    int64_t coins = 0;
    for (int kill = 1; kill <= KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int frame = std::uniform_int_distribution<int>(30, 1800)(random);
        const KillOutcome o = run.KillAt(frame);
        ASSERT_TRUE(o.reachedFrame) << o.output;
        EXPECT_TRUE(o.endedBySignal) << "killed, not ended";
        EXPECT_EQ(o.integrity, "ok");
        EXPECT_GE(o.coins, coins) << "a kill cost coins";
        coins = o.coins;
        EXPECT_EQ(o.launches, kill) << "every launch is counted";
        EXPECT_TRUE(KillRun::Faults(o).empty()) << testing::PrintToString(KillRun::Faults(o));
    }
    // And the next run starts and ends normally, with everything the killed ones saved.
    auto [code, output] = run.RunToEnd(30);
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(run.Saved("launch_count"), KILLS + 1);
    EXPECT_GE(run.Saved("coin"), coins);
}

// A kill in the window between a win and its screen being left (a phone's player swiping
// the game away on the success screen) finds the win, the next level and the reward
// progress saved.
TEST(Kill, KillsWhileAWinIsOnScreenLoseNoWin) {
    testing_support::TempDir dir("orbcast-kill-at-win");
    KillRun run(dir.Path() / "data", testing_support::AssetsDir());
    for (int kill = 1; kill <= 3; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int64_t wins = run.Saved("win_count");
        const int64_t level = std::max<int64_t>(1, run.Saved("level"));
        const KillOutcome o = run.KillAtLine("state: game WinStage");
        ASSERT_TRUE(o.reachedFrame) << o.output;
        EXPECT_TRUE(KillRun::Faults(o).empty()) << testing::PrintToString(KillRun::Faults(o));
        EXPECT_EQ(run.Saved("win_count"), wins + 1);
        EXPECT_EQ(run.Saved("level"), level + 1);
        EXPECT_EQ(run.Saved("unlock_item_progress"), 20 * kill);
    }
}

// The judge soak_bench relies on sees each kind of loss.
TEST(Kill, TheFaultsOfAKillNameEveryLoss) {
    KillOutcome whole;
    whole.kill = 3;
    whole.reachedFrame = whole.endedBySignal = true;
    whole.integrity = "ok";
    whole.coins = whole.coinsBefore = 7;
    whole.launches = 3;
    EXPECT_TRUE(KillRun::Faults(whole).empty());
    struct Case {
        const char* name;
        void (*damage)(KillOutcome&);
        const char* says;
    };
    const Case cases[] = {
        {"never got there", [](KillOutcome& o) { o.reachedFrame = false; }, "never got to the frame"},
        {"ended by itself", [](KillOutcome& o) { o.endedBySignal = false; }, "ended before the kill"},
        {"damaged store", [](KillOutcome& o) { o.integrity = "*** in database main ***"; }, "store is damaged"},
        {"coins lost", [](KillOutcome& o) { o.coins = 6; }, "coins went down from 7 to 6"},
        {"launch not counted", [](KillOutcome& o) { o.launches = 2; }, "launch_count is 2 after 3 launches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KillOutcome o = whole;
        c.damage(o);
        const auto faults = KillRun::Faults(o);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.says), std::string::npos) << faults[0];
        EXPECT_EQ(faults[0].rfind("kill 3: ", 0), 0u) << faults[0];
    }
}

}  // namespace
