#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "UiWorld.h"
#include "engine/core/Format.h"
#include "engine/ui/GridLayout.h"

using engine::Vec2;
using engine::ui::RectTransform;
using engine::ui::UiRect;
using uitest::UiWorld;

namespace {

// Prints the vector as a JSON array, so it can be pasted into the template text below as a value.
std::string V2(Vec2 v) {
    return engine::Format("[{}, {}]", v.x, v.y);
}

// The position and size arguments become anchoredPosition and sizeDelta, so the size is added to
// the span of the anchors rather than being the final size. Children are pasted between the
// brackets as they are: several need commas between them, and the empty default gives an empty
// array. The name is not escaped either, so it must not contain quotes.
std::string RectJson(const std::string& name, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size,
                     const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchorMin": )" +
           V2(aMin) + R"(, "anchorMax": )" + V2(aMax) + R"(, "pivot": )" + V2(pivot) +
           R"(, "anchoredPosition": )" + V2(pos) + R"(, "sizeDelta": )" + V2(size) + R"(}], "children": [)" +
           children + "]}";
}

// Compares edge by edge with a tolerance of a thousandth, since positions come out of float
// arithmetic. The checks are non-fatal, so one run reports every edge that is off, labelled with
// the given text.
void ExpectRect(const UiRect& r, UiRect want, const std::string& what) {
    EXPECT_NEAR(r.min.x, want.min.x, 1e-3) << what;
    EXPECT_NEAR(r.min.y, want.min.y, 1e-3) << what;
    EXPECT_NEAR(r.max.x, want.max.x, 1e-3) << what;
    EXPECT_NEAR(r.max.y, want.max.y, 1e-3) << what;
}

}  // namespace

// On a 720 x 1280 screen the canvas is 720 x 1280 units with its centre at (360, 640);
// each element's screen rectangle follows from its anchors, pivot, position and size.
TEST(Layout, AnchorsPivotsPositionsAndSizesPlaceElementsOnTheScreen) {
    // The first vectors are the template's input. wantLocal is where the pivot lies relative to
    // the canvas centre, and wantScreen is the rectangle in pixels, which equal units at this
    // screen size.
    struct Case {
        const char* name;
        Vec2 aMin, aMax, pivot, pos, size;
        Vec2 wantSize, wantLocal;
        UiRect wantScreen;
    };
    // Size is the anchor span plus the size delta, and the pivot sits at its point within the
    // anchors plus the position. With insets: 720 - 40 = 680 wide, pivot x at 360 + 10 = 370, so x
    // runs from 30 to 710. For the top-left corner the pivot is at (0 + 20, 1280 - 30) = (20,
    // 1250), which is (-340, 610) from the centre.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {100, 50},
         {0, 0},
         {{310, 615}, {410, 665}}},
        {"top-left corner",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -30},
         {200, 100},
         {200, 100},
         {-340, 610},
         {{20, 1150}, {220, 1250}}},
        {"stretched over all",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {720, 1280},
         {0, 0},
         {{0, 0}, {720, 1280}}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {10, 0},
         {-40, -100},
         {680, 1180},
         {10, 0},
         {{30, 50}, {710, 1230}}},
        {"bottom bar",
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 20},
         {-20, 80},
         {700, 80},
         {0, -620},
         {{10, 20}, {710, 100}}},
        {"right edge, pivot bottom right",
         {1, .5f},
         {1, .5f},
         {1, 0},
         {-10, 0},
         {50, 60},
         {50, 60},
         {350, 0},
         {{660, 640}, {710, 700}}},
    };
    for (const Case& c : cases) {
        UiWorld w;
        auto& canvas = w.Spawn(uitest::CanvasJson(RectJson("E", c.aMin, c.aMax, c.pivot, c.pos, c.size)));
        w.Step();
        auto& rt = w.Get<RectTransform>(canvas, "E");
        EXPECT_NEAR(rt.Size().x, c.wantSize.x, 1e-3) << c.name;
        EXPECT_NEAR(rt.Size().y, c.wantSize.y, 1e-3) << c.name;
        EXPECT_NEAR(rt.Node().LocalPosition().x, c.wantLocal.x, 1e-3) << c.name;
        EXPECT_NEAR(rt.Node().LocalPosition().y, c.wantLocal.y, 1e-3) << c.name;
        // The anchored position must read back as it was written, so the conversion to a node
        // position and back loses nothing.
        EXPECT_NEAR(rt.AnchoredPosition().x, c.pos.x, 1e-3) << c.name;
        EXPECT_NEAR(rt.AnchoredPosition().y, c.pos.y, 1e-3) << c.name;
        ExpectRect(rt.ScreenRect(), c.wantScreen, c.name);
    }
}

TEST(Layout, NestedElementsScaleAndTheCanvasMatchesTheReferenceWidth) {
    // A 1080-wide screen shows the 720-unit canvas at 1.5 pixels a unit.
    UiWorld w({1080, 1920});
    auto& canvas = w.Spawn(
        uitest::CanvasJson(RectJson("Panel", {0, 0}, {1, 1}, {.5f, .5f}, {10, 0}, {-40, -100},
                                    RectJson("Bar", {.25f, .5f}, {.75f, .5f}, {.5f, .5f}, {0, 0}, {0, 40}))));
    w.Step();
    EXPECT_FLOAT_EQ(canvas.GetComponent<engine::ui::Canvas>()->ScaleFactor(), 1.5f);
    EXPECT_EQ(canvas.GetComponent<RectTransform>()->Size(), Vec2(720, 1280));
    auto& bar = w.Get<RectTransform>(canvas, "Panel/Bar");
    // The panel is 720 - 40 = 680 units wide and the bar's anchors span its middle half, hence
    // 340; its anchors meet vertically, so the height is just the delta of 40.
    EXPECT_EQ(bar.Size(), Vec2(340, 40));
    // Panel centre (370, 640) in units is (555, 960) in pixels; the bar is 510 x 60 pixels.
    ExpectRect(bar.ScreenRect(), {{300, 930}, {810, 990}}, "nested bar");

    // A scaled element grows about its pivot.
    bar.Node().SetLocalScale({2, 1, 1});
    // Doubling 510 pixels about the pivot at x = 555 gives 555 - 510 = 45 to 555 + 510 = 1065; the
    // height keeps its scale of 1.
    ExpectRect(bar.ScreenRect(), {{45, 930}, {1065, 990}}, "scaled bar");
}

// A safe area of (0, 132, 1080, 2100) on a 1080 x 2340 screen gives the anchors
// (0, 0.0564) to (1, 0.9538); with zero offsets the element is exactly that area.
TEST(Layout, AnchorsFromASafeAreaFitTheElementToIt) {
    UiWorld w({1080, 2340});
    auto& canvas =
        w.Spawn(uitest::CanvasJson(RectJson("SafeArea", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})));
    w.Step();
    auto& safe = w.Get<RectTransform>(canvas, "SafeArea");
    auto* c = canvas.GetComponent<engine::ui::Canvas>();
    UiRect pixels = c->PixelRect();
    EXPECT_EQ(pixels.Size(), Vec2(1080, 2340));
    safe.SetAnchorsFromPixelRect(UiRect::FromPosSize({0, 132}, {1080, 2100}), pixels.Size());
    EXPECT_NEAR(safe.anchorMin.x, 0.0f, 1e-6);
    // 132 / 2340 = 0.05641 and (132 + 2100) / 2340 = 0.95385; the wider tolerance allows for the
    // expected values being rounded to four places.
    EXPECT_NEAR(safe.anchorMin.y, 0.0564f, 5e-5);
    EXPECT_NEAR(safe.anchorMax.x, 1.0f, 1e-6);
    EXPECT_NEAR(safe.anchorMax.y, 0.9538f, 5e-5);
    ExpectRect(safe.ScreenRect(), {{0, 132}, {1080, 2232}}, "safe area");
}

TEST(Layout, ElementsKeepTheirAnchoredPlaceWhenTheParentChangesAndFollowTheirNode) {
    UiWorld w;
    auto& canvas = w.Spawn(uitest::CanvasJson(
        RectJson("Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 400},
                 RectJson("Corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {50, 50}) + "," +
                     RectJson("Other", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10}))));
    w.Step();
    auto& panel = w.Get<RectTransform>(canvas, "Panel");
    auto& corner = w.Get<RectTransform>(canvas, "Panel/Corner");
    // The panel covers (160, 440) to (560, 840), so the corner's top-left is at (160 + 20, 840 -
    // 30) = (180, 810).
    ExpectRect(corner.ScreenRect(), {{180, 760}, {230, 810}}, "before");

    // The panel grows: the corner stays 20 right and 30 below its top-left corner.
    panel.sizeDelta = {600, 500};
    // At 600 x 500 the panel's top-left corner moves to (60, 890), which carries the element's to
    // (80, 860).
    ExpectRect(corner.ScreenRect(), {{80, 810}, {130, 860}}, "parent grown");
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(20, -30));

    // Moving the node (as a tween does) moves the element and its anchored position.
    corner.Node().SetLocalPosition(corner.Node().LocalPosition() + engine::Vec3(5, -5, 0));
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(25, -35));

    // Re-parenting that keeps the world position keeps the element on screen; one that
    // keeps the local layout keeps its anchored position under the new parent.
    auto& other = w.Get<RectTransform>(canvas, "Panel/Other");
    UiRect before = corner.ScreenRect();
    corner.Node().SetParent(&other.Node(), true);
    ExpectRect(corner.ScreenRect(), before, "kept world");
    auto& canvasRect = *canvas.GetComponent<RectTransform>();
    corner.Node().SetParent(&canvasRect.Node(), false);
    // The element is still anchored to its parent's left edge, 360 units left of the canvas centre
    // from which local positions are measured, so the two values differ by 360.
    EXPECT_NEAR(corner.AnchoredPosition().x, corner.Node().LocalPosition().x + 360, 1e-3);
    Vec2 kept = corner.AnchoredPosition();
    // Another frame must leave the element where the re-parenting put it.
    w.Step();
    EXPECT_EQ(corner.AnchoredPosition(), kept);
}

TEST(Layout, GridPlacesActiveChildrenRowByRowInsideItsPadding) {
    // Six cells without sizes of their own, so the grid has to supply them. The third is inactive,
    // which tells a grid that skips it from one that leaves a gap.
    std::string cells;
    for (int i = 0; i < 6; ++i) {
        if (i) cells += ",";
        cells += R"({"name": "C)" + std::to_string(i) + R"(", "active": )" + (i == 2 ? "false" : "true") +
                 R"(, "components": [{"type": "RectTransform"}]})";
    }
    struct Case {
        const char* alignment;
        float startX;  // left of the first column from the grid's left edge
    };
    // Centred, the two columns take 2 * 100 + 10 = 210 of the 300 - 15 = 285 units beside the left
    // padding; half of the remaining 75 plus 15 is 52.5.
    for (Case c : {Case{"UpperLeft", 15}, Case{"UpperCenter", 52.5f}}) {
        UiWorld w;
        auto& canvas = w.Spawn(uitest::CanvasJson(
            R"({"name": "Grid", "components": [{"type": "RectTransform", "sizeDelta": [300, 400]},
                {"type": "GridLayout", "cellSize": [100, 80], "spacing": [10, 20], "padding": [15, 0, 25, 0],
                 "columns": 2, "childAlignment": ")" +
            std::string(c.alignment) + R"("}], "children": [)" + cells + "]}"));
        w.Step();
        auto& grid = w.Get<engine::ui::GridLayout>(canvas, "Grid");
        EXPECT_EQ(grid.ColumnCount(), 2);
        EXPECT_EQ(grid.RowCount(), 3);
        // The top padding of 25, three rows of 80 and the two gaps of 20 between them make 305.
        EXPECT_FLOAT_EQ(grid.PreferredHeight(), 25 + 3 * 80 + 2 * 20);
        // The grid's top-left corner is at (210, 840); C2 is inactive and takes no cell.
        const char* order[] = {"C0", "C1", "C3", "C4", "C5"};
        for (int i = 0; i < 5; ++i) {
            // Columns repeat every 100 + 10 units and rows every 80 + 20, downwards from the top
            // padding. C3 has index 2 here, so it opens the second row with its top at 840 - 25 -
            // 100 = 715.
            float x = 210 + c.startX + float(i % 2) * 110, top = 840 - 25 - float(i / 2) * 100;
            ExpectRect(w.Get<RectTransform>(canvas, std::string("Grid/") + order[i]).ScreenRect(),
                       {{x, top - 80}, {x + 100, top}}, std::string(c.alignment) + " " + order[i]);
        }
    }
}

// The layout pass at the start of a frame runs only when something changed since the
// pass at the end of the last one (so that the pointer is routed over the new layout);
// with nothing changed it is left out. Each kind of change between frames brings it back.
TEST(Layout, TheStartOfFramePassRunsOnlyAfterAChange) {
    std::string cells;
    for (int i = 0; i < 4; ++i) {
        if (i) cells += ",";
        cells += R"({"name": "C)" + std::to_string(i) + R"(", "active": )" + (i == 1 ? "false" : "true") +
                 R"(, "components": [{"type": "RectTransform"}]})";
    }
    UiWorld w;
    auto& canvas = w.Spawn(uitest::CanvasJson(
        R"({"name": "Grid", "components": [{"type": "RectTransform", "sizeDelta": [300, 400]},
            {"type": "GridLayout", "cellSize": [100, 80], "spacing": [10, 20], "columns": 2}],
            "children": [)" +
        cells + "]}"));
    w.Step(2);
    auto& ui = w.Ui();
    // Runs one frame; gives how many passes ran and how many were left out in it.
    auto frame = [&] {
        const uint64_t ran = ui.LayoutPasses(), skipped = ui.LayoutPassesSkipped();
        w.Step();
        return std::pair<int, int>(int(ui.LayoutPasses() - ran), int(ui.LayoutPassesSkipped() - skipped));
    };
    EXPECT_EQ(frame(), std::make_pair(1, 1)) << "nothing changed: only the end-of-frame pass";
    engine::SceneObject& grid = *canvas.Find("Grid");
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an object activated", [&] { canvas.Find("Grid/C1")->SetActive(true); }},
        {"an object deactivated", [&] { canvas.Find("Grid/C1")->SetActive(false); }},
        {"a node moved", [&] { grid.Node().SetLocalPosition({5, 0, 0}); }},
        {"children re-ordered", [&] { canvas.Find("Grid/C3")->Node().SetSiblingIndex(0); }},
        {"the screen resized", [&] { w.input.SetScreenSize({720, 1560}); }},
        {"an object created", [&] { w.scene.CreateObject("Extra", &grid); }},
        {"a component switched off", [&] { grid.GetComponent<engine::ui::GridLayout>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(frame(), std::make_pair(2, 0)) << c.what;
        EXPECT_EQ(frame(), std::make_pair(1, 1)) << c.what << ", a frame later";
    }
}
