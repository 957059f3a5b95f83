// A headless run of the real game reports its state when it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

nlohmann::json RunAndRead(const std::filesystem::path& data, const std::filesystem::path& out, int frames) {
    auto parsed = app::ParseCommandLine({"--headless", "--frames", std::to_string(frames), "--assets",
                                         testing_support::AssetsDir().string(), "--data-dir", data.string(),
                                         "--state-out", out.string()});
    EXPECT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0);
    std::ifstream in(out);
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(StateOut, AHeadlessRunWritesTheGameStateAndEverySavedKey) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-state");
    {
        auto store = engine::PrefsStore::Open(dir.Path() / "data");
        ASSERT_TRUE(store) << store.Text();
        store.Value()->SetInt("level", 12);
        store.Value()->SetInt("coin", 40);
        store.Value()->SetText("player_name", "Ada");
    }
    const nlohmann::json s = RunAndRead(dir.Path() / "data", dir.Path() / "state.json", 120);
    EXPECT_EQ(s["gameState"], "MainMenu");
    EXPECT_EQ(s["guiActiveState"], "MainMenu");
    EXPECT_EQ(s["currentLevel"], 12);
    EXPECT_EQ(s["prefabLevel"], 12) << "twenty templates: level 12 builds its own";
    EXPECT_EQ(s["collectedCoins"], 0);
    EXPECT_EQ(s["livingEnemies"], 10) << "the ten enemies of the level's template";
    ASSERT_TRUE(s["playerPosition"].is_array());
    EXPECT_NEAR(s["playerPosition"][0].get<double>(), 0.0, 0.01);
    EXPECT_NEAR(s["playerPosition"][1].get<double>(), 0.0, 0.05) << "standing on the ground";
    EXPECT_EQ(s["playerHealth"], 250) << "unhurt on the main menu";
    EXPECT_TRUE(s["endLevelScreen"].is_null());
    EXPECT_TRUE(s.contains("sphere") && s["sphere"].is_null()) << "no cast on the main menu";
    EXPECT_TRUE(s.contains("popUp") && s["popUp"].is_null());
    EXPECT_TRUE(s.contains("transitionCard") && s["transitionCard"].is_null());
    EXPECT_EQ(s["saved"]["level"], 12);
    EXPECT_EQ(s["saved"]["coin"], 40);
    EXPECT_EQ(s["saved"]["player_name"], "Ada");
    EXPECT_EQ(s["saved"]["launch_count"], 1);
    EXPECT_EQ(s["saved"]["sound_muted"], 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "state.json.partial"));

    // One frame in: the level is not built yet, so there is no player.
    const nlohmann::json early = RunAndRead(dir.Path() / "data", dir.Path() / "early.json", 1);
    EXPECT_TRUE(early["playerPosition"].is_null());
    EXPECT_TRUE(early.contains("playerHealth"));
    EXPECT_TRUE(early["playerHealth"].is_null());
    EXPECT_EQ(early["guiActiveState"], "Preload");
    EXPECT_EQ(early["saved"]["launch_count"], 2);
}

// A name another client saved in bytes that are not UTF-8: the run goes on and its state
// is written, the name shown with the bad bytes replaced, and the bytes themselves kept
// in a copy of the store before the game writes the name over.
TEST(StateOut, ANameThatIsNotUtf8IsShownReplacedAndItsBytesKept) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-state");
    const std::filesystem::path data = dir.Path() / "data";
    {
        auto store = engine::PrefsStore::Open(data);
        ASSERT_TRUE(store) << store.Text();
    }
    testing_support::RawSqlite(data / "prefs.sqlite")
        .Query("INSERT INTO prefs VALUES ('player_name', NULL, CAST(X'41FF6CE9' AS TEXT))");
    const nlohmann::json s = RunAndRead(data, dir.Path() / "state.json", 10);
    EXPECT_EQ(s["saved"]["player_name"], "A\xEF\xBF\xBDl\xEF\xBF\xBD");
    EXPECT_TRUE(log.Contains("not valid UTF-8")) << log.All();

    // The run wrote the name back (the name field shows it): the bytes were kept first.
    std::vector<std::filesystem::path> copies;
    for (const auto& e : std::filesystem::directory_iterator(data))
        if (e.path().filename().string().find(".broken-") != std::string::npos) copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(testing_support::RawSqlite(copies[0]).Query("SELECT hex(text_value) FROM prefs WHERE key = 'player_name'"),
              "41FF6CE9")
        << "the bytes as they were";
}

// A state file that could not be written is refused before the run starts (no launch
// counted), not after it has been played.
TEST(StateOut, AFileThatCannotBeWrittenIsRefusedAtTheStart) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-state");
    std::filesystem::create_directories(dir.Path() / "a-folder");
    // A pipe stands for a device: a game that renamed over it would, as root, replace a
    // device such as /dev/null with a regular file, so the test never aims at a real one.
    ASSERT_EQ(::mkfifo((dir.Path() / "a-pipe").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path target;
        const char* says;
    };
    const Case cases[] = {
        {dir.Path() / "missing" / "state.json", "does not exist"},
        {dir.Path() / "a-folder", "exists and is not a regular file"},
        {dir.Path() / "a-pipe", "exists and is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        auto parsed = app::ParseCommandLine({"--headless", "--frames", "2", "--assets",
                                             testing_support::AssetsDir().string(), "--data-dir",
                                             (dir.Path() / "data").string(), "--state-out", c.target.string()});
        ASSERT_TRUE(parsed) << parsed.Text();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunGame(parsed.Value()), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("--state-out: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data" / "prefs.sqlite")) << "no launch was counted";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Path() / "a-pipe")) << "the pipe is left alone";

    // The input recorder makes its own folders: a missing one is no refusal, a folder
    // where its file should be still is.
    const std::filesystem::path fresh = dir.Path() / "new" / "run.replay";
    const std::pair<std::filesystem::path, int> records[] = {{dir.Path() / "a-folder", 2}, {fresh, 0}};
    for (const auto& [target, code] : records) {
        SCOPED_TRACE(target.string());
        auto parsed = app::ParseCommandLine({"--headless", "--frames", "2", "--assets",
                                             testing_support::AssetsDir().string(), "--data-dir",
                                             (dir.Path() / "data").string(), "--record", target.string()});
        ASSERT_TRUE(parsed) << parsed.Text();
        EXPECT_EQ(app::RunGame(parsed.Value()), code) << log.All();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(fresh));
}
