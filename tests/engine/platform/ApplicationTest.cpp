// The main loop's drawing: headless runs make no GL context unless a screenshot is
// asked for, and then write exactly the frames asked for.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "engine/input/Screen.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "game/GameTypes.h"
#include "support/OffscreenGl.h"
#include "support/Succeeded.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

// Each call registers the game's types again, three times within the screenshot test alone, so
// registering has to tolerate repeats. Frame count and screenshots are left for the test to fill
// in.
engine::AppConfig Headless() {
    game::RegisterGameTypes();
    engine::AppConfig c;
    c.headless = true;
    c.assets = testing_support::AssetsDir();
    return c;
}

TEST(Application, HeadlessWithoutScreenshotsDrawsNothing) {
    engine::AppConfig c = Headless();
    c.frames = 3;
    // On a 720 x 1280 view this leaves 60 free at both ends (60 + 1160 = 1220). It is compared
    // after the run, so it must still hold once three frames have passed.
    c.safeArea = {0, 60, 720, 1160};
    engine::Application app(c);
    ASSERT_TRUE(testing_support::Succeeded(app.Open()));
    EXPECT_EQ(app.Device(), nullptr);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.FrameCount(), 3);
    EXPECT_EQ(app.GetScene().Service<engine::Screen>().SafeArea(), (engine::ScreenRect{0, 60, 720, 1160}));
}

TEST(Application, ScreenshotsAreWrittenForTheFramesAskedFor) {
    {
        // The probe sits in its own block so that it is destroyed before the Application makes its
        // own context.
        testing_support::OffscreenGl probe;
        ORB_REQUIRE_GL(probe);
    }
    testing_support::TempDir dir("orbcast-shots");
    engine::AppConfig c = Headless();
    // No frame count is set, so the highest number here, 4, decides the run's length. The folder
    // "sub" does not exist in the new directory; writing the second picture has to create it.
    c.screenshots = {{2, dir.Path() / "two.png"}, {4, dir.Path() / "sub" / "four.png"}};
    engine::Application app(c);
    ASSERT_TRUE(testing_support::Succeeded(app.Open()));
    ASSERT_NE(app.Device(), nullptr);
    app.GetScene().Instantiate(*app.GetResources().Load<engine::Template>("Scenes/RenderTest"));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.FrameCount(), 4) << "a headless run with screenshots ends after the last one";
    for (auto f : {dir.Path() / "two.png", dir.Path() / "sub" / "four.png"}) {
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        engine::Resources r(dir.Path());
        engine::Texture t = engine::DecodeImage(r.ReadFile(f));
        EXPECT_EQ(t.Width(), 720);
        EXPECT_EQ(t.Height(), 1280);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "three.png"));

    // A frame the run never reaches is an error, and so is a file that cannot be written.
    engine::AppConfig late = Headless();
    // The frame limit is not stretched to reach the screenshot: the run stops after 2, frame 5
    // never comes, and Run reports it by returning 1.
    late.frames = 2;
    late.screenshots = {{5, dir.Path() / "five.png"}};
    engine::Application lateApp(late);
    ASSERT_TRUE(testing_support::Succeeded(lateApp.Open()));
    EXPECT_EQ(lateApp.Run(), 1);
    engine::AppConfig bad = Headless();
    // Relies on two.png having been written above: a regular file cannot serve as a folder, so
    // this path cannot be created. Open still succeeds; the failure shows only in Run's result.
    bad.screenshots = {{1, dir.Path() / "two.png" / "nested.png"}};
    engine::Application badApp(bad);
    ASSERT_TRUE(testing_support::Succeeded(badApp.Open()));
    EXPECT_EQ(badApp.Run(), 1);
}

}  // namespace
