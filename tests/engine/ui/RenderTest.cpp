#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/input/Screen.h"
#include "support/OffscreenGl.h"

using uitest::UiWorld;

namespace {

bool Near(engine::Color a, engine::Color b, float tol = 0.03f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace

// The interface drawn for real, over the scene's frame: pictures in their colours at
// their places, texts with their outline, and what lies behind showing through the gaps.
TEST(Render, PicturesAndTextsReachThePixels) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    UiWorld w({360, 640});
    w.scene.Service<engine::Screen>().SetResolution(360, 640);
    w.Spawn(uitest::CanvasJson(R"(
        {"name": "Black", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
         "sizeDelta": [0, 0]}, {"type": "Image", "color": "#000000"}]},
        {"name": "Red", "components": [{"type": "RectTransform", "anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
         {"type": "Image", "color": "#FF0000"}]},
        {"name": "Half", "components": [{"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [100, 100]},
         {"type": "Image", "color": [0, 0, 1, 0.5]}]},
        {"name": "Ring", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [100, 100]},
         {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25}]},
        {"name": "Word", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [360, 120]},
         {"type": "Text", "text": "I", "fontSize": 120, "color": "#FFFFFF", "outlineColor": "#00FF00",
          "outlineWidth": 6}]})"));
    w.Step();
    // The canvas is 720 units wide on a 360-pixel screen: half a pixel a unit.
    gl.Draw(w.scene);
    ASSERT_EQ(gl.Width(), 360);
    EXPECT_EQ(w.Ui().DrawList().commands.size(), 1u) << "pictures and text of one canvas share a draw";
    EXPECT_TRUE(Near(gl.Pixel(130, 320), {1, 0, 0})) << "red square at (130, 320)";
    EXPECT_TRUE(Near(gl.Pixel(230, 320), {0, 0, 0.5f})) << "half blue over black";
    EXPECT_TRUE(Near(gl.Pixel(180, 320), {0, 0, 0})) << "gap between them";
    // The quarter turn clockwise from the top: top-right quarter white, top-left not.
    EXPECT_TRUE(Near(gl.Pixel(195, 435), {1, 1, 1}));
    EXPECT_TRUE(Near(gl.Pixel(165, 435), {0, 0, 0}));
    // The letter: white in its stem, green just beside it, black further out.
    int y = 220;
    int firstGreen = -1, firstWhite = -1;
    for (int x = 100; x < 180; ++x) {
        engine::Color c = gl.Pixel(x, y);
        if (firstGreen < 0 && Near(c, {0, 1, 0}, 0.1f)) firstGreen = x;
        if (firstWhite < 0 && Near(c, {1, 1, 1}, 0.1f)) firstWhite = x;
    }
    ASSERT_GT(firstGreen, 0) << "an outline left of the letter";
    ASSERT_GT(firstWhite, firstGreen) << "the letter inside its outline";
    EXPECT_NEAR(firstWhite - firstGreen, 3, 1.5) << "6 units of outline are 3 pixels";
}

// Triangles that change no pixel are left out of the draw, and only those: a clear
// layer over the whole screen leaves what lies under it as it was, texts included,
// while a faint one still tints.
TEST(Render, ClearLayersChangeNothingAndFaintOnesStillTint) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    UiWorld w({360, 640});
    w.scene.Service<engine::Screen>().SetResolution(360, 640);
    w.Spawn(uitest::CanvasJson(R"(
        {"name": "Red", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
         "sizeDelta": [0, 0]}, {"type": "Image", "color": "#FF0000"}]},
        {"name": "Word", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [360, 120]},
         {"type": "Text", "text": "I", "fontSize": 120, "color": "#FFFFFF", "outlineColor": "#00FF00",
          "outlineWidth": 6}]},
        {"name": "Clear", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
         "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 1, 0]}]},
        {"name": "Faint", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [200, 100]},
         {"type": "Image", "color": [0, 0, 1, 0.25]}]})"));
    w.Step();
    gl.Draw(w.scene);
    EXPECT_TRUE(Near(gl.Pixel(20, 600), {1, 0, 0})) << "red under the clear layer";
    EXPECT_TRUE(Near(gl.Pixel(340, 20), {1, 0, 0})) << "red under the clear layer";
    EXPECT_TRUE(Near(gl.Pixel(180, 420), {0.75f, 0, 0.25f})) << "a quarter blue over red";
    int green = 0, white = 0;
    for (int x = 100; x < 260; ++x) {
        engine::Color c = gl.Pixel(x, 220);
        green += Near(c, {0, 1, 0}, 0.1f);
        white += Near(c, {1, 1, 1}, 0.1f);
    }
    EXPECT_GE(green, 2) << "the letter's outline under the clear layer";
    EXPECT_GE(white, 4) << "the letter under the clear layer";
}
