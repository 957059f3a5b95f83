// What protects the data folder when the game runs as a whole process: one game per
// folder, no output over the saved game, signals that still save, and --strict.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/prefs/PrefsStore.h"
#include "support/GameProcess.h"
#include "support/LogCapture.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without "--frames" in `more` the game keeps running until a signal ends it, which the signal
// tests rely on.
std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--assets", testing_support::AssetsDir().string(),
                                  "--data-dir", data.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

int64_t Saved(const fs::path& data, const char* key) {
    auto opened = engine::PrefsStore::Open(data);
    EXPECT_TRUE(opened) << opened.Text();
    return opened ? opened.Value()->GetInt(key, -1) : -1;
}

// Each game keeps its own copy of the store and writes whole values: two at once would
// lose each other's coins. The second stops at once, touching nothing.
TEST(DataFolder, ASecondGameOnTheSameFolderStopsAtOnceAndTouchesNothing) {
    testing_support::TempDir dir("orbcast-two-games");
    const fs::path data = dir.Path() / "data";
    GameProcess first(Headless(data, {}));
    ASSERT_TRUE(first.Started());
    // The second game may start only once the first is up; otherwise the two would race for the
    // folder and either could win.
    ASSERT_TRUE(first.WaitForLine("orbcast started")) << first.Output();
    // Taken while the first game runs and compared before it is told to stop, so what it saves on
    // the way out cannot be mistaken for a change by the second.
    const std::string storeBefore = FileBytes(data / "prefs.sqlite");

    auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "5"}));
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("another game uses the data folder " + data.string()), std::string::npos) << output;
    // The refusal is the entire output: a single line end means that no start-up messages came
    // before or after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line: " << output;
    EXPECT_EQ(FileBytes(data / "prefs.sqlite"), storeBefore) << "the second game changed the store";

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    // Opening the store after the first game's exit shows the count of 1 that it saved; a launch
    // counted by the second game would make it 2.
    EXPECT_EQ(Saved(data, "launch_count"), 1) << "only the first game launched";

    // Once the first has gone the folder is free again.
    auto [again, againOutput] = GameProcess::Run(Headless(data, {"--frames", "5"}));
    EXPECT_EQ(again, 0) << againOutput;
    EXPECT_EQ(Saved(data, "launch_count"), 2);
}

// An output flag aimed at anything the data folder keeps would destroy the saved game.
TEST(DataFolder, NoOutputFlagMayWriteIntoTheDataFolder) {
    testing_support::TempDir dir("orbcast-outputs");
    const fs::path data = dir.Path() / "data";
    ASSERT_EQ(GameProcess::Run(Headless(data, {"--frames", "3"})).first, 0);
    fs::create_symlink(data, dir.Path() / "link");
    // The same files under names outside the folder: only their inodes tell.
    fs::create_hard_link(data / "prefs.sqlite", dir.Path() / "hard.sqlite");
    fs::create_hard_link(data / "orbcast.lock", dir.Path() / "hard.lock");
    fs::create_symlink(data / "prefs.sqlite", dir.Path() / "soft.sqlite");
    const std::string store = FileBytes(data / "prefs.sqlite");

    const std::string targets[] = {
        (data / "prefs.sqlite").string(),
        (data / "prefs.sqlite-wal").string(),
        (data / "orbcast.lock").string(),
        (data / "cache" / "sounds" / "new.wav").string(),
        (data / "cache" / ".." / "prefs.sqlite").string(),
        (dir.Path() / "link" / "prefs.sqlite").string(),
        data.string(),
        (dir.Path() / "hard.sqlite").string(),
        (dir.Path() / "hard.lock").string(),
        (dir.Path() / "soft.sqlite").string(),
    };
    for (const char* flag : {"--state-out", "--record", "--record-audio", "--screenshot"}) {
        for (const std::string& target : targets) {
            SCOPED_TRACE(std::string(flag) + " " + target);
            const std::string value = std::string(flag) == "--screenshot" ? "1:" + target : target;
            auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "3", flag, value}));
            EXPECT_EQ(code, 2) << output;
            EXPECT_NE(output.find("lies in the data folder"), std::string::npos) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
            EXPECT_EQ(FileBytes(data / "prefs.sqlite"), store);
        }
    }
    EXPECT_FALSE(fs::exists(data / "cache" / "sounds" / "new.wav"));
    EXPECT_EQ(Saved(data, "launch_count"), 1) << "no refused run launched";
    // Beside the folder is fine, and a link planted where a careless writer would put its
    // unfinished file is never written through.
    fs::create_symlink(data / "prefs.sqlite", dir.Path() / "s.json.partial");
    for (const char* flag : {"--state-out", "--record", "--record-audio", "--screenshot"}) {
        SCOPED_TRACE(flag);
        const fs::path out = dir.Path() / "s.json";
        const std::string value = std::string(flag) == "--screenshot" ? "1:" + out.string() : out.string();
        auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "3", flag, value}));
        EXPECT_EQ(code, 0) << output;
        EXPECT_TRUE(fs::is_regular_file(out));
        EXPECT_TRUE(fs::is_symlink(dir.Path() / "s.json.partial"));
        auto opened = engine::PrefsStore::Open(data);
        ASSERT_TRUE(opened) << opened.Text();
        EXPECT_TRUE(opened.Value()->MovedAside().empty()) << "the store was damaged";
    }
}

// A bind mount shows the data folder under a path that shares nothing with its own.
TEST(DataFolder, NoOutputFlagMayWriteIntoABindMountOfTheDataFolder) {
    testing_support::TempDir dir("orbcast-bound");
    const fs::path data = dir.Path() / "data";
    ASSERT_EQ(GameProcess::Run(Headless(data, {"--frames", "3"})).first, 0);
    testing_support::PrivateMount bound = testing_support::PrivateMount::Bind(data, dir.Path() / "bound");
    if (!bound.Why().empty()) GTEST_SKIP() << bound.Why();
    const std::string store = FileBytes(data / "prefs.sqlite");
    for (const fs::path& target : {dir.Path() / "bound" / "prefs.sqlite", dir.Path() / "bound" / "new.png"}) {
        SCOPED_TRACE(target.string());
        auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "3", "--screenshot", "1:" + target.string()}));
        EXPECT_EQ(code, 2) << output;
        EXPECT_NE(output.find("lies in the data folder"), std::string::npos) << output;
        EXPECT_EQ(FileBytes(data / "prefs.sqlite"), store);
    }
    EXPECT_FALSE(fs::exists(data / "new.png"));
}

// The store file itself is held for the run: a second game that reaches it from another
// folder, or after the folder's lock file was deleted, stops at once and changes nothing.
TEST(DataFolder, ASecondGameReachingTheSameStoreFileStopsAtOnce) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& first, const fs::path& second);
        bool sameFolder;
    };
    const Case cases[] = {
        {"a symbolic link to the store",
         [](const fs::path& first, const fs::path& second) {
             fs::create_directories(second);
             fs::create_symlink(first / "prefs.sqlite", second / "prefs.sqlite");
         },
         false},
        {"a hard link to the store",
         [](const fs::path& first, const fs::path& second) {
             fs::create_directories(second);
             fs::create_hard_link(first / "prefs.sqlite", second / "prefs.sqlite");
         },
         false},
        {"the folder's lock file deleted", [](const fs::path& first, const fs::path&) { fs::remove(first / "orbcast.lock"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir("orbcast-shared-store");
        const fs::path first = dir.Path() / "first", second = c.sameFolder ? first : dir.Path() / "second";
        GameProcess game(Headless(first, {}));
        ASSERT_TRUE(game.WaitForLine("orbcast started")) << game.Output();
        c.prepare(first, second);
        const std::string storeBefore = FileBytes(first / "prefs.sqlite");
        auto [code, output] = GameProcess::Run(Headless(second, {"--frames", "5"}));
        EXPECT_EQ(code, 1) << output;
        EXPECT_NE(output.find("another game uses the saved data"), std::string::npos) << output;
        EXPECT_EQ(FileBytes(first / "prefs.sqlite"), storeBefore) << "the second game changed the store";
    }
}

// A closed terminal ends the run like SIGTERM: cleanly, with its state written.
TEST(DataFolder, SighupEndsTheRunCleanlyAndWritesTheState) {
    testing_support::TempDir dir("orbcast-hup");
    const fs::path state = dir.Path() / "state.json";
    GameProcess game(Headless(dir.Path() / "data", {"--state-out", state.string()}));
    // The signal has to wait for this line: until a process installs a handler, the default action
    // of SIGHUP kills it, and no state would be written.
    ASSERT_TRUE(game.WaitForLine("orbcast started")) << game.Output();
    game.Signal(SIGHUP);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    std::ifstream in(state);
    ASSERT_TRUE(in) << "no state written";
    EXPECT_EQ(nlohmann::json::parse(in)["saved"]["launch_count"], 1);
}

// Swiping the game away on its end-level screen is how a phone's player stops: every
// stop there finds the level's result saved when it was won (kills there are in the
// kill test).
TEST(DataFolder, AGameStoppedWhileItsWinIsOnScreenHasTheWinSaved) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        testing_support::TempDir dir("orbcast-stop-at-win");
        const fs::path data = dir.Path() / "data";
        GameProcess game(Headless(data, {"--autoplay", "--seed", "1", "--log-level", "debug"}));
        ASSERT_TRUE(game.WaitForLine("state: game WinStage")) << game.Output();
        game.Signal(signal);
        EXPECT_EQ(game.Wait(), 0) << game.Output();
        EXPECT_EQ(game.Output().find("state: game MainMenu, interface MainMenu",
                                     game.Output().find("state: game WinStage")),
                  std::string::npos)
            << "stopped before the success screen was left";
        EXPECT_EQ(Saved(data, "win_count"), 1);
        EXPECT_EQ(Saved(data, "level"), 2);
        EXPECT_EQ(Saved(data, "unlock_item_progress"), 20);
    }
}

// A broken template the start-up needs: the first error names the file, the lookup names
// the template, and --strict ends the run with exit code 3 after writing its state.
// A game file that play needs and cannot read leaves a menu that can never start a
// level: the player is told on the warning line, and the run ends with exit code 1 (3
// with --strict, at the first error), the state written in both modes.
TEST(DataFolder, StrictEndsTheRunAtTheFirstErrorAfterWritingTheState) {
    testing_support::TempDir dir("orbcast-strict");
    struct Broken {
        const char* file;   // under the resource folder
        const char* shown;  // on the warning line
        const char* named;  // in the log without --strict, once play is to start
    };
    const Broken broken[] = {
        {"Prefabs/Player/Player.prefab.json",
         "Can't start: the game file \"Prefabs/Player/Player\" is damaged",
         "the template 'Player' (\"Prefabs/Player/Player\") did not load: see the error above"},
        {"Prefabs/Levels/Level1.prefab.json", "Can't start: a game file is damaged",
         "Prefabs/Levels/Level1.prefab.json: invalid JSON"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.file);
        const fs::path assets = dir.Path() / "assets";
        fs::remove_all(assets);
        fs::remove_all(dir.Path() / "data");
        fs::copy(testing_support::AssetsDir(), assets, fs::copy_options::recursive);
        {
            // A reference to an object that is not there, or a file cut short.
            std::ifstream in(assets / b.file);
            std::stringstream text;
            text << in.rdbuf();
            std::string damaged = text.str();
            if (std::string(b.file).find("Player") != std::string::npos) {
                const size_t at = damaged.find("\"@");
                ASSERT_NE(at, std::string::npos);
                damaged.insert(at + 2, "Nowhere/");
            } else {
                damaged.resize(damaged.size() / 2);
            }
            std::ofstream(assets / b.file) << damaged;
        }
        struct Case {
            bool strict;
            int code;
        };
        for (const Case c : {Case{false, 1}, Case{true, 3}}) {
            SCOPED_TRACE(c.strict);
            testing_support::LogCapture log;
            const fs::path state = dir.Path() / (c.strict ? "strict.json" : "plain.json");
            std::vector<std::string> args{"--headless",
                                          "--frames",
                                          "30",
                                          "--assets",
                                          assets.string(),
                                          "--data-dir",
                                          (dir.Path() / "data").string(),
                                          "--state-out",
                                          state.string()};
            if (c.strict) args.push_back("--strict");
            auto parsed = app::ParseCommandLine(args);
            ASSERT_TRUE(parsed) << parsed.Text();
            EXPECT_EQ(app::RunGame(parsed.Value()), c.code) << log.All();
            EXPECT_TRUE(log.Contains(b.file)) << log.All();
            // Without --strict the run goes on, and building the level names what is missing.
            if (!c.strict) {
                EXPECT_TRUE(log.Contains(b.named)) << log.All();
            }
            EXPECT_FALSE(log.Contains("map::at")) << log.All();
            std::ifstream in(state);
            ASSERT_TRUE(in) << "the state is written in both modes";
            const nlohmann::json s = nlohmann::json::parse(in);
            EXPECT_TRUE(s["playerPosition"].is_null());
            EXPECT_EQ(s["saveWarning"], b.shown) << "the player is told on screen";
        }
    }
}

// A delayed call that throws is caught and written as the safe-mode information line,
// and the run goes on; --strict still ends it (exit 3), since a throwing action is an
// error of the game. Here the end-level screen (opened by a delayed call two seconds
// after the bot wins level 1) misses one of its parts.
TEST(DataFolder, StrictEndsTheRunWhenADelayedCallThrows) {
    testing_support::TempDir dir("orbcast-strict-call");
    const fs::path assets = dir.Path() / "assets";
    fs::copy(testing_support::AssetsDir(), assets, fs::copy_options::recursive);
    {
        const fs::path screen = assets / "Prefabs/UI/EndLevelUI.prefab.json";
        std::ifstream in(screen);
        std::stringstream text;
        text << in.rdbuf();
        std::string broken = text.str();
        const std::string part = "\"winRewardedButtonParent\": \"@UIContainer/Footer/RewardedButton/WinRewarded\",";
        const size_t at = broken.find(part);
        ASSERT_NE(at, std::string::npos);
        broken.erase(at, part.size());
        std::ofstream(screen) << broken;
    }
    struct Case {
        bool strict;
        int code;
    };
    for (const Case c : {Case{false, 0}, Case{true, 3}}) {
        SCOPED_TRACE(c.strict);
        testing_support::LogCapture log;
        std::vector<std::string> args{"--headless", "--frames", "900",  "--autoplay", "--assets", assets.string(),
                                      "--data-dir", (dir.Path() / (c.strict ? "strict" : "plain")).string()};
        if (c.strict) args.push_back("--strict");
        auto parsed = app::ParseCommandLine(args);
        ASSERT_TRUE(parsed) << parsed.Text();
        EXPECT_EQ(app::RunGame(parsed.Value()), c.code) << log.All();
        EXPECT_TRUE(log.Contains("<color=#EED202><b>AnimManager Safe Mode: </b></color> ")) << log.All();
        EXPECT_EQ(log.Contains("--strict: a delayed call threw"), c.strict) << log.All();
    }
}

TEST(DataFolder, ASafeAreaOutsideTheScreenIsRefused) {
    testing_support::TempDir dir("orbcast-safe");
    for (const char* area : {"0,0,800,100", "0,1200,720,100", "721,0,10,10"}) {
        SCOPED_TRACE(area);
        testing_support::LogCapture log;
        auto parsed = app::ParseCommandLine({"--headless", "--frames", "2", "--assets",
                                             testing_support::AssetsDir().string(), "--data-dir",
                                             (dir.Path() / "data").string(), "--safe-area", area});
        ASSERT_TRUE(parsed) << parsed.Text();
        EXPECT_EQ(app::RunGame(parsed.Value()), 2);
    }
}

}  // namespace
