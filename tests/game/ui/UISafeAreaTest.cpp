// The interface's "SafeArea" follows the screen's safe area.
#include <gtest/gtest.h>

#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UISafeArea.h"
#include "support/TestGame.h"

using engine::ui::RectTransform;
using game::UISafeArea;

namespace {

struct SafeAreaWorld {
    testing_support::TestGame game;
    engine::Screen& screen = game.Scene().Service<engine::Screen>();
    int events = 0;
    int listener = UISafeArea::OnResolutionOrOrientationChanged.AddListener([this] { ++events; });

    SafeAreaWorld(engine::Vec2 size, engine::ScreenRect safe) {
        screen.SetResolution(int(size.x), int(size.y));
        screen.SetSimulatedSafeArea(safe);
    }
    ~SafeAreaWorld() { UISafeArea::OnResolutionOrOrientationChanged.RemoveListener(listener); }

    // A screen canvas with a "SafeArea" child, fitted by its UISafeArea.
    RectTransform& MakeCanvas(bool withSafeArea = true) {
        auto& root = game.Scene().CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<engine::ui::Canvas>();
        RectTransform* child = nullptr;
        if (withSafeArea) {
            auto& area = game.Scene().CreateObject("SafeArea", &root);
            child = &area.AddComponent<RectTransform>();
            child->anchorMin = {0, 0};
            child->anchorMax = {1, 1};
            child->sizeDelta = {0, 0};
        }
        root.AddComponent<UISafeArea>();
        return child ? *child : *root.GetComponent<RectTransform>();
    }
};

void ExpectAnchors(const RectTransform& r, engine::Vec2 min, engine::Vec2 max) {
    EXPECT_NEAR(r.anchorMin.x, min.x, 1e-4f);
    EXPECT_NEAR(r.anchorMin.y, min.y, 1e-4f);
    EXPECT_NEAR(r.anchorMax.x, max.x, 1e-4f);
    EXPECT_NEAR(r.anchorMax.y, max.y, 1e-4f);
}

}  // namespace

TEST(UISafeArea, FitsItsChildToTheSafeAreaAndRefitsWhenItChanges) {
    // A phone with a notch and a gesture bar.
    SafeAreaWorld w({1080, 2340}, {0, 132, 1080, 2100});
    RectTransform& area = w.MakeCanvas();
    ExpectAnchors(area, {0, 0.0564f}, {1, 0.9538f});
    w.game.Step();
    EXPECT_EQ(w.events, 0);
    const engine::ui::UiRect fitted = area.ScreenRect();
    EXPECT_NEAR(fitted.min.y, 132.0f, 0.5f);
    EXPECT_NEAR(fitted.max.y, 2232.0f, 0.5f);

    // The safe area alone changes: refitted in the next frame, no event.
    w.screen.SetSimulatedSafeArea({40, 0, 1000, 2340});
    w.game.Step();
    ExpectAnchors(area, {40.0f / 1080.0f, 0}, {1040.0f / 1080.0f, 1});
    EXPECT_EQ(w.events, 0);
    EXPECT_EQ(UISafeArea::lastSafeArea, (engine::ScreenRect{40, 0, 1000, 2340}));

    // A new resolution raises the event once.
    w.screen.SetResolution(1080, 1920);
    w.game.Step(3);
    EXPECT_EQ(w.events, 1);
    EXPECT_EQ(UISafeArea::lastResolution, engine::Vec2(1080, 1920));
}

TEST(UISafeArea, ALaterInstanceFitsItselfWithoutRecordingTheSharedReadings) {
    SafeAreaWorld w({720, 1280}, {0, 60, 720, 1160});
    RectTransform& first = w.MakeCanvas();
    w.game.Step();
    w.screen.SetSimulatedSafeArea({0, 100, 720, 1080});
    RectTransform& second = w.MakeCanvas();
    ExpectAnchors(second, {0, 100.0f / 1280.0f}, {1, 1180.0f / 1280.0f});
    EXPECT_EQ(UISafeArea::lastSafeArea, (engine::ScreenRect{0, 60, 720, 1160})) << "not recorded again";
    ExpectAnchors(first, {0, 60.0f / 1280.0f}, {1, 1220.0f / 1280.0f});
    w.game.Step();  // the watcher sees the change and refits every instance
    ExpectAnchors(first, {0, 100.0f / 1280.0f}, {1, 1180.0f / 1280.0f});
    EXPECT_EQ(UISafeArea::helpers.size(), 2u);

    // A canvas without "SafeArea" watches but fits nothing; destroyed, it leaves the list.
    RectTransform& bare = w.MakeCanvas(false);
    EXPECT_EQ(UISafeArea::helpers.size(), 3u);
    w.game.Scene().Destroy(bare.Object());
    w.game.Step();
    EXPECT_EQ(UISafeArea::helpers.size(), 2u);
}

// Turning the device: a phone follows its orientation and raises the event once (the
// resolution it records with it is no second change), refitting every instance in the
// same frame when the safe area turns with it. A desktop build watches no orientation:
// the window's new shape raises the event through the resolution alone.
TEST(UISafeArea, TurningTheScreenRaisesTheEventOnceAndRefitsInTheSameFrame) {
    EXPECT_FALSE(game::IsMobilePlatform()) << "built for a desktop here";
    EXPECT_EQ(UISafeArea::watchOrientation, game::IsMobilePlatform());
    struct Case {
        const char* device;
        bool watchOrientation;
        engine::ScreenOrientation recorded;
    } cases[] = {
        {"phone", true, engine::ScreenOrientation::LandscapeLeft},
        {"desktop", false, engine::ScreenOrientation::Portrait},
    };
    // Put back as built, however the test ends.
    struct Restore {
        bool built = UISafeArea::watchOrientation;
        ~Restore() { UISafeArea::watchOrientation = built; }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        UISafeArea::watchOrientation = c.watchOrientation;
        SafeAreaWorld w({1080, 2340}, {0, 132, 1080, 2100});
        w.screen.SetWindowSize(1080, 2340);
        RectTransform& first = w.MakeCanvas();
        RectTransform& second = w.MakeCanvas();
        w.game.Step();
        ASSERT_EQ(UISafeArea::lastOrientation, engine::ScreenOrientation::Portrait);
        ASSERT_EQ(w.events, 0);

        // Turned on its side: 1080 wide, 498 high, the notch now on the left.
        w.screen.SetWindowSize(2340, 1080);
        w.screen.SetSimulatedSafeArea({60, 0, 1020, 498});
        w.game.Step();
        EXPECT_EQ(w.events, 1);
        EXPECT_EQ(UISafeArea::lastOrientation, c.recorded);
        EXPECT_EQ(UISafeArea::lastResolution, engine::Vec2(1080, 498));
        for (RectTransform* r : {&first, &second}) ExpectAnchors(*r, {60.0f / 1080.0f, 0}, {1, 1});
        w.game.Step(3);
        EXPECT_EQ(w.events, 1) << "nothing more changed";
    }
}
