// A session of three levels from a fresh store, each left through its success screen, as
// a generated input plays it (tests/replays/three-levels.replay, made by
// tests/e2e/three_levels_replay.py; level 2 is won by a cast on its enemy): the saved
// coins, level and reward progress.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

std::filesystem::path Replay() {
    return testing_support::AssetsDir().parent_path() / "tests" / "replays" / "three-levels.replay";
}

// The frames in which the input presses the success screen's rewarded button.
std::vector<int> ButtonPresses() {
    std::ifstream in(Replay());
    std::string line;
    std::getline(in, line);  // the header
    std::vector<int> frames;
    for (int frame = 1; std::getline(in, line); ++frame) {
        const nlohmann::json f = nlohmann::json::parse(line);
        if (!f.contains("events")) continue;
        for (const auto& e : f["events"])
            // The button is in the middle of the screen; the joystick (a cast) is to its right.
            if (e[0] == "down" && e[1].get<float>() == 360.0f && e[2].get<float>() < 400.0f)
                frames.push_back(frame);
    }
    return frames;
}

nlohmann::json RunSession(const std::filesystem::path& dir, int frames) {
    const std::filesystem::path out = dir / "state.json";
    std::vector<std::string> args = {"--headless",
                                     "--replay",
                                     Replay().string(),
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--assets",
                                     testing_support::AssetsDir().string(),
                                     "--state-out",
                                     out.string(),
                                     "--strict"};
    if (frames > 0) args.insert(args.end(), {"--frames", std::to_string(frames)});
    auto parsed = app::ParseCommandLine(args);
    EXPECT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0);
    std::ifstream in(out);
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(ThreeLevelSession, EachSuccessScreenPaysItsMultipliedCoinsAndTheNextLevelFollows) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-session");
    const std::vector<int> presses = ButtonPresses();
    ASSERT_EQ(presses.size(), 3u);

    // Just after each press the screen is still open, its arrow stopped on the zone taken,
    // and its rewarded button shows the level's coins multiplied by that zone.
    int64_t shown = 0;
    for (size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const nlohmann::json s = RunSession(dir.Path() / ("press" + std::to_string(i + 1)), presses[i] + 10);
        ASSERT_TRUE(s["endLevelScreen"].is_object()) << s.dump();
        const nlohmann::json& screen = s["endLevelScreen"];
        EXPECT_EQ(screen["screen"], "Success");
        EXPECT_EQ(screen["buttons"], nlohmann::json::array({"winRewarded"}));
        const int64_t collected = s["collectedCoins"];
        EXPECT_GE(collected, 3) << "coins along the way";
        const std::string zone = screen["zone"];
        const int64_t multiplier = zone == "Red" ? 2 : zone == "Yellow" ? 3 : 5;
        EXPECT_EQ(screen["coinsShown"], collected * multiplier) << zone;
        EXPECT_EQ(s["saved"]["coin"].get<int64_t>() - shown, collected * multiplier)
            << "the multiplied coins are saved at once";
        EXPECT_EQ(s["saved"].value("level", 1), int(i) + 2) << "the result was saved at the win";
        EXPECT_EQ(s["saved"].value("unlock_item_progress", 0), 20 * int(i + 1));
        shown += collected * multiplier;
    }

    const nlohmann::json end = RunSession(dir.Path() / "whole", 0);
    EXPECT_EQ(end["gameState"], "MainMenu");
    EXPECT_EQ(end["guiActiveState"], "MainMenu");
    EXPECT_TRUE(end["endLevelScreen"].is_null());
    EXPECT_EQ(end["currentLevel"], 4);
    EXPECT_EQ(end["prefabLevel"], 4);
    EXPECT_TRUE(end["playerPosition"].is_array()) << "level 4 is built and waits for its start";
    auto store = engine::PrefsStore::Open(dir.Path() / "whole" / "data");
    ASSERT_TRUE(store) << store.Text();
    EXPECT_EQ(store.Value()->GetInt("level", 0), 4);
    EXPECT_EQ(store.Value()->GetInt("win_count", 0), 3);
    EXPECT_EQ(store.Value()->GetInt("lose_count", 0), 0);
    EXPECT_EQ(store.Value()->GetInt("coin", 0), shown) << "every coin, multiplied, and no more";
    EXPECT_EQ(store.Value()->GetInt("unlock_item_progress", 0), 60);
}
