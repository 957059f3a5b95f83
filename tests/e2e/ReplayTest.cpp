// Recorded runs of the real game, fed back headless from a fresh store.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/platform/Signals.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

std::filesystem::path Replay(const char* name) {
    return testing_support::AssetsDir().parent_path() / "tests" / "replays" / name;
}

}  // namespace

// A person's run, recorded in a window: the start tap, then the right arrow held until
// the finish line of level 1. The recording was made before levels ended on the success
// screen; a tap on that screen's rewarded button (360, 310) was added to it at frames 860
// and 864, where the screen stands open, and the level ends through it.
TEST(Replay, TheLevelOneRecordingWinsAtTheFinishLineFromAFreshStore) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-replay");
    const std::filesystem::path data = dir.Path() / "data";
    const std::filesystem::path out = dir.Path() / "state.json";
    auto parsed = app::ParseCommandLine({"--headless", "--replay", Replay("level1-finish.replay").string(),
                                         "--data-dir", data.string(), "--assets",
                                         testing_support::AssetsDir().string(), "--state-out", out.string()});
    ASSERT_TRUE(parsed) << parsed.Text();
    ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();

    std::ifstream in(out);
    const nlohmann::json s = nlohmann::json::parse(in);
    EXPECT_EQ(s["saved"]["level"], 2);
    EXPECT_EQ(s["saved"]["win_count"], 1);
    EXPECT_EQ(s["saved"]["launch_count"], 1) << "a fresh store";
    EXPECT_GE(s["saved"]["coin"].get<int>(), 3) << "the coins along the way";
    EXPECT_EQ(s["currentLevel"], 2);

    // The same in the store itself, as the next launch reads it.
    auto store = engine::PrefsStore::Open(data);
    ASSERT_TRUE(store) << store.Text();
    EXPECT_EQ(store.Value()->GetInt("level", 0), 2);
    EXPECT_EQ(store.Value()->GetInt("win_count", 0), 1);
    EXPECT_EQ(store.Value()->GetInt("lose_count", 0), 0);
}

// The same run told to quit after its level: it stops in the frame the win is saved,
// which is the frame of the win itself (the character still dancing in the level, the
// success screen not yet open), long before its frame bound, and leaves no stop behind
// for a later run.
TEST(Replay, QuitAfterLevelEndsTheRunInTheFrameTheWinIsSaved) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-replay");
    const std::filesystem::path out = dir.Path() / "state.json";
    auto parsed = app::ParseCommandLine({"--headless", "--replay", Replay("level1-finish.replay").string(),
                                         "--frames", "100000", "--quit-after-level", "--data-dir",
                                         (dir.Path() / "data").string(), "--assets",
                                         testing_support::AssetsDir().string(), "--state-out", out.string()});
    ASSERT_TRUE(parsed) << parsed.Text();
    ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    EXPECT_TRUE(log.Contains("the level was won: the run ends after frame")) << log.All();
    EXPECT_FALSE(engine::StopRequested());

    std::ifstream in(out);
    const nlohmann::json s = nlohmann::json::parse(in);
    EXPECT_EQ(s["saved"]["win_count"], 1);
    EXPECT_EQ(s["saved"]["level"], 2);
    EXPECT_EQ(s["gameState"], "WinStage");
    EXPECT_FALSE(s["playerPosition"].is_null()) << "the level was not torn down yet";
}

// The same run ended by its frame bound while its success screen stands open, before the
// tap that leaves it: the win, the next level and the level's coins are already saved.
TEST(Replay, ARunEndedOnTheSuccessScreenHasItsWinSaved) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-replay");
    const std::filesystem::path out = dir.Path() / "state.json";
    auto parsed = app::ParseCommandLine({"--headless", "--replay", Replay("level1-finish.replay").string(),
                                         "--frames", "850", "--data-dir", (dir.Path() / "data").string(),
                                         "--assets", testing_support::AssetsDir().string(), "--state-out",
                                         out.string()});
    ASSERT_TRUE(parsed) << parsed.Text();
    ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    std::ifstream in(out);
    const nlohmann::json s = nlohmann::json::parse(in);
    ASSERT_EQ(s["guiActiveState"], "SuccessLevel") << s.dump(2);
    EXPECT_EQ(s["saved"]["win_count"], 1);
    EXPECT_EQ(s["saved"]["level"], 2);
    EXPECT_EQ(s["saved"]["unlock_item_progress"], 20);
    EXPECT_GE(s["saved"]["coin"].get<int>(), 3);
}

namespace {

// A store whose saved level is `level`, as a returning player's.
void SaveLevel(const std::filesystem::path& data, int level) {
    auto store = engine::PrefsStore::Open(data);
    ASSERT_TRUE(store) << store.Text();
    store.Value()->SetInt("level", level);
}

nlohmann::json RunReplay(const char* name, const std::filesystem::path& data,
                         const std::filesystem::path& out, int frames) {
    testing_support::LogCapture log;
    std::vector<std::string> args = {"--headless",
                                     "--replay",
                                     Replay(name).string(),
                                     "--data-dir",
                                     data.string(),
                                     "--assets",
                                     testing_support::AssetsDir().string(),
                                     "--state-out",
                                     out.string()};
    if (frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(frames));
    }
    auto parsed = app::ParseCommandLine(args);
    EXPECT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    std::ifstream in(out);
    return nlohmann::json::parse(in);
}

}  // namespace

// Level 3 from its start (written by a small generator): the start tap, a few steps left
// until the enemy behind the start (by the wall, out of its reach of the start) stands in
// view and in reach, then standing still while it leaps onto the player again and again.
// Nothing else can hurt there: no trap, no drop, no other enemy in view. No leap comes in
// the first three seconds of play.
TEST(Replay, StandingInAnEnemysLeapsOnLevelThreeLosesTheLevelToIt) {
    testing_support::TempDir dir("orbcast-replay");
    {
        // The start tap is in frame 62: three seconds of play later, not a scratch.
        const std::filesystem::path data = dir.Path() / "grace";
        SaveLevel(data, 3);
        const nlohmann::json s =
            RunReplay("level3-enemy-loss.replay", data, dir.Path() / "grace.json", 62 + 60 * 3);
        EXPECT_EQ(s["gameState"], "InGame");
        EXPECT_EQ(s["playerHealth"], 250) << "no leap in the start grace";
    }
    {
        const std::filesystem::path data = dir.Path() / "lost";
        SaveLevel(data, 3);
        // Twenty seconds in: the third to fifth landing has taken the last hit point.
        const nlohmann::json s =
            RunReplay("level3-enemy-loss.replay", data, dir.Path() / "lost.json", 60 * 20);
        EXPECT_EQ(s["gameState"], "DeadStage");
        EXPECT_EQ(s["prefabLevel"], 3);
        EXPECT_EQ(s["livingEnemies"], 3) << "nobody killed anything";
        EXPECT_LE(s["playerHealth"].get<int>(), 0) << "the last landing took the last hit point";
        ASSERT_TRUE(s["playerPosition"].is_array());
        const double x = s["playerPosition"][0].get<double>(), y = s["playerPosition"][1].get<double>();
        EXPECT_GT(x, -3.0) << "where the enemy leaps, near the start";
        EXPECT_LT(x, 4.0);
        EXPECT_GT(y, -0.1) << "on the ground: not a fall";
    }
    {
        // The whole recording: the loss is counted once, the level stays to be tried again.
        const std::filesystem::path data = dir.Path() / "whole";
        SaveLevel(data, 3);
        const nlohmann::json s = RunReplay("level3-enemy-loss.replay", data, dir.Path() / "whole.json", 0);
        EXPECT_EQ(s["saved"]["lose_count"], 1);
        EXPECT_EQ(s["saved"].value("win_count", int64_t(0)), 0);
        EXPECT_EQ(s["saved"]["level"], 3);
        EXPECT_TRUE(s["playerHealth"].is_number()) << "the level is built again";
    }
}

// The start tap, then the mouse held down and slid right (the character runs) through
// the win of level 1, slid onto the success screen's button and let go there (frame
// 601); a tap of its own on that button (frame 660) ends the level. A press that began
// in play clicks nothing: not the end screen's button, and not the next level's start.
TEST(Replay, APressHeldThroughAWinClicksNothing) {
    testing_support::TempDir dir("orbcast-replay");
    auto run = [&](const char* name, int frames) {
        return RunReplay("held-press-through-win.replay", dir.Path() / name,
                         dir.Path() / (std::string(name) + ".json"), frames);
    };
    const nlohmann::json released = run("released", 640);
    ASSERT_FALSE(released["endLevelScreen"].is_null());
    EXPECT_EQ(released["endLevelScreen"]["screen"], "Success") << "letting go on the button clicked nothing";
    EXPECT_EQ(released["saved"]["win_count"], 1) << "saved at the win";
    EXPECT_EQ(released["saved"]["coin"], released["collectedCoins"])
        << "letting go on the button paid no multiplied coins";

    const nlohmann::json s = run("whole", 0);
    EXPECT_EQ(s["saved"]["win_count"], 1) << "the tap of its own ended the level";
    EXPECT_EQ(s["currentLevel"], 2);
    EXPECT_EQ(s["gameState"], "MainMenu") << "nothing started the next level";
    EXPECT_EQ(s["guiActiveState"], "MainMenu");
    EXPECT_FALSE(s["playerPosition"].is_null()) << "level 2 is built and waits";
}

// Escape on the main menu, then a click on "QUIT": the run ends there, cleanly, long
// before its frame bound, with its state written and no stop left for a later run.
TEST(Replay, QuitOnThePauseDialogEndsTheRunWithItsState) {
    testing_support::LogCapture log;
    testing_support::TempDir dir("orbcast-replay");
    const std::filesystem::path replay = dir.Path() / "quit.replay";
    {
        std::ofstream r(replay);
        r << R"({"format": "orbcast-replay", "version": 1, "seed": 1, "screen": [720, 1280]})"
          << "\n";
        for (int f = 1; f <= 120; ++f) {
            r << R"({"dt": 0.0166666675)";
            if (f == 60) r << R"(, "events": [["key_down", 62]])";
            if (f == 61) r << R"(, "events": [["key_up", 62]])";
            // The middle of "QUIT", the dialog's right button (its template's layout).
            if (f == 100) r << R"(, "events": [["down", 500, 440], ["up", 500, 440]])";
            r << "}\n";
        }
    }
    const std::filesystem::path out = dir.Path() / "state.json";
    auto parsed = app::ParseCommandLine({"--headless", "--replay", replay.string(), "--frames", "100000",
                                         "--data-dir", (dir.Path() / "data").string(), "--assets",
                                         testing_support::AssetsDir().string(), "--state-out", out.string()});
    ASSERT_TRUE(parsed) << parsed.Text();
    ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    EXPECT_TRUE(log.Contains("the player quit from the pause dialog")) << log.All();
    EXPECT_FALSE(engine::StopRequested());

    std::ifstream in(out);
    ASSERT_TRUE(in) << "--state-out was written";
    const nlohmann::json s = nlohmann::json::parse(in);
    // "QUIT" is the dialog's negative button: it closes the dialog as the run ends.
    EXPECT_EQ(s["gameState"], "MainMenu");
    EXPECT_TRUE(s["popUp"].is_null());
    EXPECT_EQ(s["saved"]["launch_count"], 1);
}

// Level 3 played by the bot (recorded with --autoplay --record --quit-after-level from a
// store saved at level 3): it grows and steers the sphere onto each enemy until the last
// one dies. The level is won by that kill, short of the finish line, and the success
// screen's multiplied coins are taken.
TEST(Replay, TheBotsLevelThreeIsWonByItsKillsShortOfTheFinishLine) {
    testing_support::TempDir dir("orbcast-replay");
    {
        const std::filesystem::path data = dir.Path() / "won";
        SaveLevel(data, 3);
        // Frame 1293 is the kill; a few frames on, the level stands won.
        const nlohmann::json s = RunReplay("level3-kills.replay", data, dir.Path() / "won.json", 1296);
        EXPECT_EQ(s["gameState"], "WinStage");
        EXPECT_EQ(s["prefabLevel"], 3);
        EXPECT_EQ(s["livingEnemies"], 0) << "every enemy killed";
        ASSERT_TRUE(s["playerPosition"].is_array());
        EXPECT_LT(s["playerPosition"][0].get<double>(), 18.0) << "the finish line stands at x 19";
        EXPECT_GE(s["collectedCoins"].get<int>(), 3) << "a coin a kill";
    }
    {
        const std::filesystem::path data = dir.Path() / "whole";
        SaveLevel(data, 3);
        const nlohmann::json s = RunReplay("level3-kills.replay", data, dir.Path() / "whole.json", 0);
        EXPECT_EQ(s["saved"]["win_count"], 1);
        EXPECT_EQ(s["saved"]["level"], 4);
        EXPECT_EQ(s["saved"].value("lose_count", int64_t(0)), 0);
    }
}

namespace {

// The bot from a fresh store, headless, for `frames` frames: the state at the end.
nlohmann::json RunBot(int frames, testing_support::LogCapture& log) {
    testing_support::TempDir dir("orbcast-autoplay");
    const std::filesystem::path out = dir.Path() / "state.json";
    auto parsed = app::ParseCommandLine({"--headless", "--autoplay", "--frames", std::to_string(frames),
                                         "--data-dir", (dir.Path() / "data").string(), "--assets",
                                         testing_support::AssetsDir().string(), "--state-out", out.string()});
    EXPECT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
    std::ifstream in(out);
    return nlohmann::json::parse(in);
}

}  // namespace

// Twenty thousand frames (five and a half minutes of play) take it past the first two levels.
TEST(Autoplay, TwentyThousandFramesFromAFreshStoreReachLevelThree) {
    testing_support::LogCapture log;
    const nlohmann::json s = RunBot(20000, log);
    EXPECT_GE(s["saved"]["level"].get<int>(), 3);
    EXPECT_GE(s["saved"]["win_count"].get<int>(), 2);
    EXPECT_TRUE(log.Contains("autoplay: level 1 won")) << log.All();
    EXPECT_TRUE(log.Contains("autoplay: level 2 won")) << log.All();
}

// Thirty thousand frames (about eight minutes) get it past level 5. It once stood pressed
// against the wall behind level 5's start for good: its finger down, but the stick never
// shown a slide (the press and the slide came in one frame), so no level ended again.
TEST(Autoplay, TheBotGetsPastLevelFive) {
    testing_support::LogCapture log;
    const nlohmann::json s = RunBot(30000, log);
    EXPECT_GE(s["saved"]["level"].get<int>(), 6) << log.All();
}

TEST(Autoplay, CannotBeGivenWithAReplay) {
    auto parsed = app::ParseCommandLine({"--headless", "--autoplay", "--replay", "x.replay"});
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.Text(), "--autoplay and --replay both give the input: use one of them");
}

// Level 2 is the first fight: its finish line stays shut while its enemy lives. The bot
// wins it by the kill; the runner, who only holds right, passes the finish line for
// nothing and is still there, unhurt, a minute later.
TEST(Autoplay, LevelTwoIsWonByTheKillNotByRunning) {
    struct Case {
        const char* flag;
        bool wins;
    };
    for (const Case c : {Case{"--autoplay", true}, Case{"--autoplay-runner", false}}) {
        SCOPED_TRACE(c.flag);
        testing_support::LogCapture log;
        testing_support::TempDir dir("orbcast-autoplay");
        const std::filesystem::path data = dir.Path() / "data";
        SaveLevel(data, 2);
        const std::filesystem::path out = dir.Path() / "state.json";
        auto parsed = app::ParseCommandLine({"--headless", c.flag, "--quit-after-level", "--frames",
                                             std::to_string(60 * 65), "--data-dir", data.string(), "--assets",
                                             testing_support::AssetsDir().string(), "--state-out", out.string()});
        ASSERT_TRUE(parsed) << parsed.Text();
        ASSERT_EQ(app::RunGame(parsed.Value()), 0) << log.All();
        std::ifstream in(out);
        const nlohmann::json s = nlohmann::json::parse(in);
        if (c.wins) {
            EXPECT_TRUE(log.Contains("autoplay: level 2 won")) << log.All();
            EXPECT_EQ(s["saved"]["win_count"], 1);
        } else {
            EXPECT_FALSE(log.Contains("autoplay: level 2")) << log.All();
            EXPECT_EQ(s["gameState"], "InGame");
            EXPECT_EQ(s["livingEnemies"], 1);
            ASSERT_TRUE(s["playerPosition"].is_array());
            EXPECT_GT(s["playerPosition"][0].get<double>(), 13.0) << "past the finish line at x 12";
            EXPECT_EQ(s["playerHealth"], 250) << "a slow leap never catches a runner";
        }
    }
}
