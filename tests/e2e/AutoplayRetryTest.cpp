// The bot after a loss: it takes "RETRY" on the failure screen and plays the same level
// again; it never skips a level. Level 17 is the one the bot most often loses (a fall
// near its end, about 52 s in), so a few seeds there show it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

TEST(AutoplayRetry, AfterALossTheBotPlaysTheSameLevelAgain) {
    int losses = 0;
    for (const int seed : {5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        testing_support::TempDir dir("orbcast-bot-retry");
        {
            auto store = engine::PrefsStore::Open(dir.Path() / "data");
            ASSERT_TRUE(store) << store.Text();
            store.Value()->SetInt("level", 17);
        }
        testing_support::LogCapture log;
        const std::filesystem::path out = dir.Path() / "state.json";
        // 65 s: past the loss, its failure screen and the retry's start.
        auto parsed = app::ParseCommandLine({"--headless", "--autoplay", "--seed", std::to_string(seed), "--frames",
                                             "3900", "--assets", testing_support::AssetsDir().string(),
                                             "--data-dir", (dir.Path() / "data").string(), "--state-out",
                                             out.string()});
        ASSERT_TRUE(parsed) << parsed.Text();
        ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
        if (!log.Contains("autoplay: level 17 lost")) continue;
        ++losses;
        std::ifstream in(out);
        const nlohmann::json s = nlohmann::json::parse(in);
        EXPECT_EQ(s["saved"]["lose_count"], 1);
        EXPECT_EQ(s["saved"]["level"], 17) << "retried, not skipped";
        EXPECT_EQ(s["currentLevel"], 17);
        EXPECT_EQ(s["gameState"], "InGame") << "the same level is being played again\n" << log.All();
    }
    if (losses == 0) GTEST_SKIP() << "the bot lost none of these runs of level 17: nothing to look at";
}
