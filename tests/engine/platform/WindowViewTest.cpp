// The desktop window's view: a window wider than 9:16 draws the portrait view in its
// middle between bars, and window positions map into that view; narrower windows fill
// the window as before. The first window size is fitted to the display.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/platform/Window.h"

using engine::ScreenRect;
using engine::Vec2;

TEST(WindowView, WideWindowsShowThePortraitViewBetweenBars) {
    struct Case {
        int windowW, windowH;
        bool bars;
        int width, height;  // the render space
        ScreenRect view;    // where it is drawn in the window (origin top-left)
    };
    const Case cases[] = {
        {405, 720, true, 720, 1280, {0, 0, 405, 720}},              // exactly 9:16
        {720, 500, true, 720, 1280, {219.375f, 0, 281.25f, 500}},   // landscape
        {600, 800, true, 720, 1280, {75, 0, 450, 800}},             // a little wider than a phone
        {1280, 720, true, 720, 1280, {437.5f, 0, 405, 720}},        // 16:9
        {1000, 1000, true, 720, 1280, {218.75f, 0, 562.5f, 1000}},  // square
        {1080, 2340, true, 720, 1560, {0, 0, 1080, 2340}},          // narrower: fills the window
        {360, 900, true, 720, 1800, {0, 0, 360, 900}},              // narrower still
        {1280, 720, false, 720, 405, {0, 0, 1280, 720}},            // bars off: the view widens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + (c.bars ? " bars" : ""));
        engine::Scene scene(1);
        auto& screen = scene.Service<engine::Screen>();
        screen.SetPortraitBars(c.bars);
        screen.SetWindowSize(c.windowW, c.windowH);
        screen.SetResolution(720, 1280);
        EXPECT_EQ(screen.Width(), c.width);
        EXPECT_EQ(screen.Height(), c.height);
        const ScreenRect view = screen.ViewInWindow();
        EXPECT_NEAR(view.x, c.view.x, 0.01f);
        EXPECT_NEAR(view.y, c.view.y, 0.01f);
        EXPECT_NEAR(view.width, c.view.width, 0.01f);
        EXPECT_NEAR(view.height, c.view.height, 0.01f);

        // The view's corners and middle land on the render space's.
        auto expectMaps = [&](Vec2 window, Vec2 render) {
            const Vec2 p = screen.WindowToRender(window);
            EXPECT_NEAR(p.x, render.x, 0.05f) << window.x << "," << window.y;
            EXPECT_NEAR(p.y, render.y, 0.05f) << window.x << "," << window.y;
        };
        const float w = float(c.width), h = float(c.height);
        expectMaps({view.x, view.y}, {0, h});
        expectMaps({view.x + view.width, view.y + view.height}, {w, 0});
        expectMaps({view.x + view.width * 0.5f, view.y + view.height * 0.5f}, {w * 0.5f, h * 0.5f});
        expectMaps({view.x + view.width * 0.25f, view.y + view.height * 0.75f}, {w * 0.25f, h * 0.25f});
        if (view.x > 0) {
            EXPECT_LT(screen.WindowToRender({view.x * 0.5f, 10}).x, 0.0f) << "the left bar is off the view";
            EXPECT_GT(screen.WindowToRender({view.x * 1.5f + view.width, 10}).x, w) << "so is the right one";
        }
    }
}

// A window that changes shape takes the bars on and off as it goes.
TEST(WindowView, ResizingSwitchesBetweenBarsAndAFullWindow) {
    engine::Scene scene(1);
    auto& screen = scene.Service<engine::Screen>();
    screen.SetPortraitBars(true);
    screen.SetResolution(720, 1280);
    screen.SetWindowSize(1280, 720);
    EXPECT_EQ(screen.Height(), 1280);
    screen.SetWindowSize(405, 900);
    EXPECT_EQ(screen.Height(), 1600);
    EXPECT_NEAR(screen.ViewInWindow().x, 0.0f, 1e-4f);
    screen.SetWindowSize(1280, 720);
    EXPECT_EQ(screen.Height(), 1280);
    EXPECT_NEAR(screen.ViewInWindow().x, 437.5f, 1e-3f);
}

TEST(WindowView, TheFirstWindowIsAPortraitMostOfTheDisplayHigh) {
    struct Case {
        int usableW, usableH, width, height;
    };
    const Case cases[] = {
        {1920, 1040, 497, 884},                         // a desktop under its panel
        {720, 1280, 612, 1088},                         // a portrait display
        {800, 600, 287, 510},   {400, 2000, 380, 676},  // too narrow for 85 % of the height: as wide as fits
        {0, 0, 405, 720},                               // the display cannot tell: as before
    };
    for (const Case& c : cases) {
        int w = 405, h = 720;
        engine::Window::FitPortrait(c.usableW, c.usableH, w, h);
        EXPECT_EQ(w, c.width) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.height) << c.usableW << "x" << c.usableH;
    }
}
