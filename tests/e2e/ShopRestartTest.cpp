// A hat bought with coins earned in play is worn in the next level and both survive a
// restart: the recorded run of level 1, then taps on the shop button, a hat's cell and
// the close control, then a second game on the same data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

std::filesystem::path Replay(const char* name) {
    return testing_support::AssetsDir().parent_path() / "tests" / "replays" / name;
}

// Where the taps land (render pixels of the 720 x 1280 screen, origin bottom-left): the
// shop button in the bottom-left corner, the second cell of the first row of hats (hat 1,
// 2,000 coins) and the screen's close control at the panel's top-right corner.
constexpr float SHOP_BUTTON[2] = {88, 106};
constexpr float HAT1_CELL[2] = {360, 755};
constexpr float CLOSE[2] = {673, 1125};

void Idle(std::ofstream& out, int frames) {
    for (int i = 0; i < frames; ++i)
        out << R"({"dt": 0.016666668})"
            << "\n";
}
void Tap(std::ofstream& out, const float (&at)[2]) {
    out << R"({"dt": 0.016666668, "events": [["down", )" << at[0] << ", " << at[1] << "]]}\n";
    out << R"({"dt": 0.016666668, "events": [["up", )" << at[0] << ", " << at[1] << "]]}\n";
}

nlohmann::json RunGameWith(const std::vector<std::string>& extra, const std::filesystem::path& data,
                           const std::filesystem::path& state, testing_support::LogCapture& log) {
    std::vector<std::string> args{"--headless",  "--strict",    "--data-dir",
                                  data.string(), "--assets",    testing_support::AssetsDir().string(),
                                  "--state-out", state.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto parsed = app::ParseCommandLine(args);
    EXPECT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    std::ifstream in(state);
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(ShopRestart, AHatBoughtWithCoinsFromPlayIsWornAgainAfterARestart) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-shop");
    const std::filesystem::path data = dir.Path() / "data";
    {
        // Three coins short of the beanie: level 1 pays them.
        auto store = engine::PrefsStore::Open(data);
        ASSERT_TRUE(store) << store.Text();
        store.Value()->SetInt("coin", 1997);
    }
    const std::filesystem::path replay = dir.Path() / "shop.replay";
    {
        std::ifstream recorded(Replay("level1-finish.replay"));
        std::ofstream out(replay);
        out << recorded.rdbuf();
        Idle(out, 300);  // the win, the end of the level and the next one built
        Tap(out, SHOP_BUTTON);
        Idle(out, 30);
        Tap(out, HAT1_CELL);
        Idle(out, 70);  // the balance counts down
        Tap(out, CLOSE);
        Idle(out, 30);
    }
    const nlohmann::json first =
        RunGameWith({"--replay", replay.string()}, data, dir.Path() / "first.json", log);
    EXPECT_EQ(first["currentLevel"], 2) << "level 1 was won";
    EXPECT_EQ(first["saved"]["items"], "0-0,0-1,1-0");
    EXPECT_EQ(first["saved"]["active_items"], "1-0,0-1");
    EXPECT_GE(first["saved"]["coin"].get<int>(), 0);
    EXPECT_LT(first["saved"]["coin"].get<int>(), 100) << "the beanie was paid for";
    EXPECT_EQ(first["equipped"]["hat"], 1) << "worn in the level built after the win";
    EXPECT_EQ(first["shopOpen"], false) << "the shop was closed again";

    // A second game on the same folder.
    const nlohmann::json second = RunGameWith({"--frames", "120"}, data, dir.Path() / "second.json", log);
    EXPECT_EQ(second["saved"]["launch_count"], 2);
    EXPECT_EQ(second["saved"]["items"], "0-0,0-1,1-0");
    EXPECT_EQ(second["equipped"]["hat"], 1);
    EXPECT_EQ(second["equipped"]["skin"], 0);
    EXPECT_EQ(second["shopOpen"], false);
    EXPECT_EQ(second["saved"]["coin"], first["saved"]["coin"]);
}
