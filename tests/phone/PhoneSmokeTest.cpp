// The phone build as a whole program: the game cross-built for arm64 runs (on this
// machine under the user-mode emulator) each thing a phone must do at least once: start
// and end, play and win level 1 with the bot, report its state, draw the main menu
// offscreen, hold its data folder against a second game and survive being killed.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/KillRun.h"
#include "support/PinnedWorlds.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;

std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--assets", testing_support::AssetsDir().string(),
                                  "--data-dir", data.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

TEST(Phone, StartsAndEndsAndTheBotWinsLevelOneWithTheStateReadRight) {
    testing_support::TempDir dir("orbcast-phone");
    const fs::path data = dir.Path() / "data";
    auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "5", "--strict"}));
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("orbcast started"), std::string::npos) << output;

    const fs::path state = dir.Path() / "state.json";
    auto [won, wonOutput] = GameProcess::Run(
        Headless(data, {"--autoplay", "--quit-after-level", "--strict", "--state-out", state.string()}));
    ASSERT_EQ(won, 0) << wonOutput;
    EXPECT_NE(wonOutput.find("autoplay: level 1 won"), std::string::npos) << wonOutput;
    const nlohmann::json s = ReadJson(state);
    EXPECT_EQ(s["saved"]["win_count"], 1);
    EXPECT_EQ(s["saved"]["level"], 2) << "the won level raised the saved one";
    EXPECT_EQ(s["saved"]["launch_count"], 2);
    EXPECT_GT(s["saved"]["coin"].get<int>(), 0) << "kills and pick-ups pay coins";
    EXPECT_EQ(s["worldHash"].get<std::string>().size(), 16u);
}

// On one architecture the same seed and input give the same world (across architectures
// floating point and the system's Bullet differ, so hashes need not match amd64's).
TEST(Phone, TwoRunsOfTheSameSeedEndInTheSameWorld) {
    testing_support::TempDir dir("orbcast-phone-same");
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path state = dir.Path() / ("state" + std::to_string(run) + ".json");
        auto [code, output] = GameProcess::Run(
            Headless(dir.Path() / ("data" + std::to_string(run)),
                     {"--autoplay", "--seed", "7", "--frames", "600", "--state-out", state.string()}));
        ASSERT_EQ(code, 0) << output;
        hashes[run] = ReadJson(state)["worldHash"].get<std::string>();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// The phone's own column of the pinned worlds (the same table the desktop suite reads).
TEST(Phone, EachRecordingAndTheSeededBotEndInThePinnedWorld) {
    const int column = testing_support::PinnedColumn();
    ASSERT_GE(column, 0) << "the phone build has its own column";
    testing_support::TempDir dir("orbcast-phone-pinned");
    for (const testing_support::PinnedWorld& world : testing_support::kPinnedWorlds) {
        SCOPED_TRACE(world.name);
        const fs::path state = dir.Path() / (std::string(world.name) + ".json");
        auto [code, output] =
            GameProcess::Run(testing_support::PinnedWorldArgs(world, dir.Path() / world.name, state));
        ASSERT_EQ(code, 0) << output;
        EXPECT_EQ(ReadJson(state)["worldHash"].get<std::string>(), world.hashes[column]);
    }
}

TEST(Phone, AnOffscreenScreenshotDrawsTheMainMenu) {
    testing_support::TempDir dir("orbcast-phone-shot");
    const fs::path shot = dir.Path() / "menu.png";
    auto [code, output] = GameProcess::Run(
        Headless(dir.Path() / "data", {"--frames", "20", "--screenshot", "19:" + shot.string()}));
    ASSERT_EQ(code, 0) << output;
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << output;
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280) << "the portrait view, 9:16";
    // The sky, the level, the character and the menu's buttons and texts: a real picture
    // has many colours in every band of the screen, a failed draw one or two.
    for (int band = 0; band < 4; ++band) {
        std::set<uint32_t> colours;
        for (int y = band * h / 4; y < (band + 1) * h / 4; y += 3)
            for (int x = 0; x < w; x += 3) {
                const unsigned char* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 3;
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 50u) << "band " << band << " of the menu is nearly blank";
    }
    stbi_image_free(pixels);
}

TEST(Phone, ASecondGameOnTheSameFolderStopsAtOnce) {
    testing_support::TempDir dir("orbcast-phone-lock");
    const fs::path data = dir.Path() / "data";
    GameProcess first(Headless(data, {}));
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForLine("orbcast started")) << first.Output();
    auto [code, output] = GameProcess::Run(Headless(data, {"--frames", "5"}));
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("another game uses the data folder"), std::string::npos) << output;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
}

TEST(Phone, KillsWhileTheBotPlaysLoseNothing) {
    testing_support::TempDir dir("orbcast-phone-kill");
    testing_support::KillRun run(dir.Path() / "data", testing_support::AssetsDir());
    for (int frame : {90, 400, 700}) {
        SCOPED_TRACE("killed at frame " + std::to_string(frame));
        const testing_support::KillOutcome o = run.KillAt(frame);
        EXPECT_TRUE(testing_support::KillRun::Faults(o).empty())
            << testing::PrintToString(testing_support::KillRun::Faults(o)) << o.output;
    }
    auto [code, output] = run.RunToEnd(10);
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(run.Saved("launch_count"), 4);
}

}  // namespace
