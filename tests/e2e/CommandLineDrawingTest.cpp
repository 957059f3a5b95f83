// The drawing flags of the orbcast command line, parsed and run end to end.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "support/GameProcess.h"
#include "support/LogCapture.h"
#include "support/OffscreenGl.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

TEST(CommandLine, ScreenshotAndSafeAreaFlags) {
    auto ok = app::ParseCommandLine({"--headless", "--screenshot", "30:shot.png", "--screenshot=90:out/b.png",
                                     "--safe-area", "0,132,1080,2100"});
    ASSERT_TRUE(ok) << ok.Text();
    ASSERT_EQ(ok.Value().screenshots.size(), 2u);
    EXPECT_EQ(ok.Value().screenshots[0].frame, 30);
    EXPECT_EQ(ok.Value().screenshots[0].file, "shot.png");
    EXPECT_EQ(ok.Value().screenshots[1].frame, 90);
    EXPECT_EQ(ok.Value().screenshots[1].file, "out/b.png");
    EXPECT_TRUE(ok.Value().hasSafeArea);
    EXPECT_EQ(ok.Value().safeArea[1], 132.0f);
    EXPECT_EQ(ok.Value().safeArea[3], 2100.0f);

    struct Bad {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Bad cases[] = {
        {{"--screenshot", "shot.png"}, "FRAME:FILE"},
        {{"--screenshot", "0:shot.png"}, "1 or more"},
        {{"--screenshot", "x:shot.png"}, "'x:shot.png'"},
        {{"--screenshot", "12:"}, "FRAME:FILE"},
        {{"--safe-area", "0,0,100"}, "X,Y,W,H"},
        {{"--safe-area", "0,0,0,100"}, "width and height"},
        {{"--safe-area", "a,b,c,d"}, "'a,b,c,d'"},
        {{"--safe-area", "nan,0,100,100"}, "'nan,0,100,100'"},
        {{"--safe-area", "0,0,inf,100"}, "'0,0,inf,100'"},
        {{"--safe-area", "0,-0.5,100,100"}, "of 0 or more"},
        {{"--safe-area"}, "needs a value"},
    };
    for (const Bad& b : cases) {
        auto r = app::ParseCommandLine(b.args);
        ASSERT_FALSE(r) << b.args[0];
        EXPECT_NE(r.Text().find(b.mentions), std::string::npos) << b.args[0] << ": " << r.Text();
    }
}

TEST(CommandLine, HeadlessRunWritesTheScreenshot) {
    {
        testing_support::OffscreenGl probe;
        ORB_REQUIRE_GL(probe);
    }
    testing_support::TempDir dir("orbcast-e2e-shot");
    testing_support::LogCapture log;
    // Its own data folder: a game holds its folder for the whole run, so the player's own
    // one (or another test's) must not be shared.
    auto parsed = app::ParseCommandLine({"--headless", "--scene", "Scenes/RenderTest", "--assets",
                                         testing_support::AssetsDir().string(), "--data-dir",
                                         (dir.Path() / "data").string(), "--screenshot",
                                         "3:" + (dir.Path() / "shot.png").string()});
    ASSERT_TRUE(parsed) << parsed.Text();
    EXPECT_EQ(app::RunGame(parsed.Value()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shot.png"));
    EXPECT_TRUE(log.Contains("screenshot of frame 3"));
}

// The whole program drawing offscreen ends with exit code 0: under the sanitizers too,
// where the GL driver's own leaks at exit are suppressed and nothing else may leak.
TEST(CommandLine, AProcessThatDrawsExitsCleanly) {
    {
        testing_support::OffscreenGl probe;
        ORB_REQUIRE_GL(probe);
    }
    testing_support::TempDir dir("orbcast-e2e-shot");
    auto [code, output] = testing_support::GameProcess::Run(
        {"--headless", "--frames", "4", "--assets", testing_support::AssetsDir().string(), "--data-dir",
         (dir.Path() / "data").string(), "--screenshot", "3:" + (dir.Path() / "shot.png").string()});
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shot.png"));
}

}  // namespace
