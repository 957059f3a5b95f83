#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "UiWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMeshBuilder.h"

using engine::Vec2;
using engine::ui::Image;
using engine::ui::UiDrawList;
using engine::ui::UiVertex;
using uitest::UiWorld;

namespace {

// An image of 200 x 100 units centred on the 720 x 1280 screen: (260, 590) to (460, 690).
std::string ImageJson(const std::string& image, const std::string& more = "") {
    return uitest::CanvasJson(
        R"({"name": "I", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]},
        {"type": "Image")" +
        image + "}" + more + "]}");
}

// Whether a point lies in any triangle of the draw list.
bool Covered(const UiDrawList& d, Vec2 p) {
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        Vec2 a(d.vertices[d.indices[i]].position), b(d.vertices[d.indices[i + 1]].position),
            c(d.vertices[d.indices[i + 2]].position);
        auto side = [](Vec2 o, Vec2 u, Vec2 v) {
            return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
        };
        float s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
        bool neg = s1 < 0 || s2 < 0 || s3<0, pos = s1> 0 || s2 > 0 || s3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

}  // namespace

TEST(DrawList, FilledImagesShowTheirShare) {
    struct Case {
        const char* fill;
        std::vector<Vec2> in, out;
    };
    const Case cases[] = {
        {R"("fillMethod": "Horizontal", "fillAmount": 0.604)",
         {{262, 640}, {378, 640}},
         {{384, 640}, {458, 640}}},
        {R"("fillMethod": "Horizontal", "fillOrigin": 1, "fillAmount": 0.25)", {{450, 640}}, {{400, 640}}},
        {R"("fillMethod": "Vertical", "fillAmount": 0.5)", {{360, 600}}, {{360, 680}}},
        {R"("fillMethod": "Horizontal", "fillAmount": 0)", {}, {{262, 640}, {360, 640}}},
        // A quarter turn clockwise from the top covers the top-right quarter.
        {R"("fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25)",
         {{420, 670}},
         {{300, 670}, {420, 610}}},
        // Three quarters counter-clockwise from the bottom leave the bottom-left quarter.
        {R"("fillMethod": "Radial360", "fillOrigin": 0, "fillClockwise": false, "fillAmount": 0.75)",
         {{420, 610}, {420, 670}, {300, 670}},
         {{300, 610}}},
        {R"("fillMethod": "Radial360", "fillAmount": 1)", {{262, 592}, {458, 688}}, {}},
    };
    for (const Case& c : cases) {
        UiWorld w;
        w.Spawn(ImageJson(std::string(R"(, "imageType": "Filled", )") + c.fill));
        w.Step();
        const UiDrawList& d = w.Ui().BuildDrawList();
        for (Vec2 p : c.in) EXPECT_TRUE(Covered(d, p)) << c.fill << " at " << p.x << "," << p.y;
        for (Vec2 p : c.out) EXPECT_FALSE(Covered(d, p)) << c.fill << " at " << p.x << "," << p.y;
    }
    // The fill's texture coordinates are cut with it: 60.4 % of the width shows 60.4 %
    // of the picture (a health bar at 151 of 250).
    UiWorld w;
    w.dir.Write("Sprites/Bar.sprite.json", R"({"size": [32, 8], "shapes": [{"shape": "Rect"}]})");
    auto& root =
        w.Spawn(ImageJson(R"(, "sprite": "res:Sprites/Bar", "imageType": "Filled", "fillAmount": 0.604)"));
    w.Step();
    const UiDrawList& d = w.Ui().BuildDrawList();
    float minX = 1e9f, maxX = -1e9f, minU = 1e9f, maxU = -1e9f;
    for (const UiVertex& v : d.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minU = std::min(minU, v.uv.x);
        maxU = std::max(maxU, v.uv.x);
    }
    EXPECT_NEAR(maxX - minX, 200 * 0.604f, 1e-3);
    const auto& region = w.Ui().Atlas().RegionOf(w.Get<Image>(root, "I").sprite.Shared());
    EXPECT_NEAR((maxU - minU) / (region.uv.z - region.uv.x), 0.604f, 1e-4);
    w.Get<Image>(root, "I").SetFillAmount(1.5f);
    EXPECT_EQ(w.Get<Image>(root, "I").FillAmount(), 1.0f);
}

TEST(DrawList, SlicedImagesKeepTheirBordersAtAnySize) {
    UiWorld w;
    w.dir.Write("Sprites/Frame.sprite.json", R"({"size": [64, 64], "border": [20, 20, 20, 20],
        "shapes": [{"shape": "Rect", "radius": 18}]})");
    w.Spawn(ImageJson(R"(, "sprite": "res:Sprites/Frame", "imageType": "Sliced")"));
    w.Step();
    const UiDrawList& d = w.Ui().BuildDrawList();
    // Nine quads; the x positions of the columns are the edges and 20 units in from them.
    ASSERT_EQ(d.vertices.size(), 36u);
    std::set<float> xs, ys;
    for (const UiVertex& v : d.vertices) {
        xs.insert(v.position.x);
        ys.insert(v.position.y);
    }
    EXPECT_EQ(xs, (std::set<float>{260, 280, 440, 460}));
    EXPECT_EQ(ys, (std::set<float>{590, 610, 670, 690}));
}

// A health bar with rounded ends: the fill cuts the nine-slice frame, so the left end
// keeps its rounding and the bar ends where the fill says.
TEST(DrawList, FilledFramesKeepTheirEndsAndCutWhereTheFillEnds) {
    UiWorld w;
    w.dir.Write("Sprites/Pill.sprite.json", R"({"size": [64, 64], "border": [31, 31, 31, 31],
        "shapes": [{"shape": "Rect", "radius": 32}]})");
    auto& root =
        w.Spawn(ImageJson(R"(, "sprite": "res:Sprites/Pill", "imageType": "Filled", "fillAmount": 0.5)"));
    w.Step();
    const UiDrawList& d = w.Ui().BuildDrawList();
    std::set<float> xs;
    for (const UiVertex& v : d.vertices) xs.insert(v.position.x);
    // The left end is the 31-unit border; the fill of half the 200 units cuts at 360.
    EXPECT_EQ(*xs.begin(), 260);
    EXPECT_EQ(*xs.rbegin(), 360);
    EXPECT_TRUE(xs.count(291)) << "the rounded end keeps its width";
    EXPECT_TRUE(Covered(d, {300, 640}));
    EXPECT_FALSE(Covered(d, {370, 640}));
    w.Get<Image>(root, "I").SetFillAmount(0.1f);
    const UiDrawList& d2 = w.Ui().BuildDrawList();
    float maxX = 0;
    for (const UiVertex& v : d2.vertices) maxX = std::max(maxX, v.position.x);
    EXPECT_EQ(maxX, 280) << "a fill shorter than the end cuts into the end itself";
}

TEST(DrawList, ShadowsColoursMaterialsAndDrawOrder) {
    UiWorld w;
    w.dir.Write("Materials/Grey.asset.json", R"({"type": "UiMaterial", "saturation": 0})");
    auto& root = w.Spawn(
        ImageJson(R"(, "color": "#FF8000")",
                  R"(, {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -5]})"));
    w.Step();
    {
        const UiDrawList& d = w.Ui().BuildDrawList();
        ASSERT_EQ(d.vertices.size(), 8u);
        // The shadow comes first, moved and in its own colour at its share of alpha.
        EXPECT_EQ(d.vertices[0].position, engine::Vec3(263, 585, 0));
        EXPECT_EQ(d.vertices[0].color, engine::ui::PackColor({0, 0, 0, 0.5f}));
        EXPECT_EQ(d.vertices[4].position, engine::Vec3(260, 590, 0));
        EXPECT_EQ(d.vertices[4].color, engine::ui::PackColor(engine::Color::Bytes(255, 128, 0)));
        EXPECT_EQ(d.commands.size(), 1u);
    }
    auto& shadow = w.Get<engine::ui::Shadow>(root, "I");
    shadow.SetEnabled(false);
    auto& image = w.Get<Image>(root, "I");
    image.SetAlpha(0.5f);
    EXPECT_EQ(w.Ui().BuildDrawList().vertices.size(), 4u);
    EXPECT_EQ(w.Ui().DrawList().vertices[0].color >> 24, 128u);
    // Faded out, it adds nothing to draw (a hidden full-screen layer would still cost its
    // whole area in blending); the faintest visible alpha draws.
    image.SetAlpha(0.0f);
    EXPECT_TRUE(w.Ui().BuildDrawList().vertices.empty());
    image.SetAlpha(1.0f / 255.0f);
    EXPECT_EQ(w.Ui().BuildDrawList().vertices.size(), 4u);
    image.SetAlpha(0.5f);

    // A material of its own breaks the batch; clearing it goes back to the default.
    image.SetMaterial(w.res.Load<engine::ui::UiMaterial>("Materials/Grey"));
    EXPECT_EQ(w.Ui().BuildDrawList().commands.at(0).material, image.Material().Get());
    image.ClearMaterial();
    EXPECT_EQ(w.Ui().BuildDrawList().commands.at(0).material, nullptr);

    // Hierarchy order: a parent before its children, siblings in order; an inactive
    // element draws nothing.
    UiWorld w2;
    auto& tree = w2.Spawn(uitest::CanvasJson(R"(
        {"name": "P", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}, {"type": "Image"}],
         "children": [{"name": "C", "components": [{"type": "RectTransform", "sizeDelta": [20, 20]}, {"type": "Image"}]}]},
        {"name": "Off", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Q", "components": [{"type": "RectTransform", "sizeDelta": [30, 30]}, {"type": "Image"}]})"));
    (void)tree;
    w2.Step();
    const UiDrawList& d = w2.Ui().BuildDrawList();
    ASSERT_EQ(d.vertices.size(), 12u);
    EXPECT_EQ(d.vertices[0].position.x, 355);
    EXPECT_EQ(d.vertices[4].position.x, 350);
    EXPECT_EQ(d.vertices[8].position.x, 345);
    EXPECT_EQ(d.commands.size(), 1u) << "pictures of one atlas page draw together";
}

TEST(DrawList, TextsDrawTheirGlyphsWithOutlineAndFollowTheirColour) {
    UiWorld w;
    auto& root = w.Spawn(uitest::CanvasJson(
        R"({"name": "T", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
            {"type": "Text", "text": "Hi there", "fontSize": 40, "color": [1, 1, 1, 0.5],
             "outlineColor": [0, 0.02, 0, 1], "outlineWidth": 3}]})"));
    w.Step();
    const UiDrawList& d = w.Ui().BuildDrawList();
    ASSERT_EQ(d.vertices.size(), 7u * 4u) << "one quad per visible letter";
    const UiVertex& v = d.vertices[0];
    EXPECT_EQ(v.params.x, 1.0f);
    // 3 units of outline at size 40 are 3/40 of an em.
    EXPECT_NEAR(v.params.y, 3.0f / 40.0f, 1e-6);
    EXPECT_EQ(v.color >> 24, 128u);
    EXPECT_EQ(v.outline, engine::ui::PackColor({0, 0.02f, 0, 0.5f})) << "the outline fades with the text";
    EXPECT_NE(d.commands.back().font, nullptr);
    auto& text = w.Get<engine::ui::Text>(root, "T");
    EXPECT_EQ(text.OutlineColorBytes(), (glm::u8vec4{0, 5, 0, 255})) << "0.02 of 255 reads back as 5";

    // The press tint reaches glyphs too, and the text's alpha.
    w.Get<engine::ui::Text>(root, "T").SetTint({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(w.Ui().BuildDrawList().vertices[0].color, engine::ui::PackColor({0.5f, 0.5f, 0.5f, 0.5f}));

    // A text faded out entirely, outline and all, draws no glyphs.
    w.Get<engine::ui::Text>(root, "T").SetTint({1, 1, 1, 0});
    EXPECT_TRUE(w.Ui().BuildDrawList().vertices.empty());
}

// A health bar's canvas in the world: its geometry is in world units (its node's
// scale), it draws with the camera's view, and it turns to face the camera.
TEST(DrawList, WorldCanvasesDrawInWorldUnitsAndFaceTheCamera) {
    UiWorld w;
    auto& bar = w.Spawn(R"({"name": "Bar", "position": [2, 3, 0], "scale": 0.01, "components": [
        {"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Canvas", "renderMode": "WorldSpace",
         "faceCamera": true}, {"type": "Image"}]})");
    w.Ui().SetCamera(engine::Mat4(1.0f), {2, 3, -10});
    w.Step();
    EXPECT_NEAR(glm::length(bar.Node().Forward() - engine::Vec3(0, 0, 1)), 0, 1e-5) << "straight ahead";
    const UiDrawList& d = w.Ui().BuildDrawList();
    ASSERT_EQ(d.commands.size(), 1u);
    EXPECT_TRUE(d.commands[0].worldSpace);
    float minX = 1e9f, maxX = -1e9f;
    for (const UiVertex& v : d.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minX, 1, 1e-4);
    EXPECT_NEAR(maxX, 3, 1e-4);

    // The camera moves to the right: the bar turns its face towards it.
    w.Ui().SetCamera(engine::Mat4(1.0f), {12, 3, 0});
    w.Step();
    EXPECT_NEAR(glm::length(bar.Node().Forward() - engine::Vec3(-1, 0, 0)), 0, 1e-4);
    EXPECT_EQ(w.Ui().Raycast({360, 640}), nullptr) << "world canvases take no screen hits";
}

// A picture placed without a layout rectangle is a broken template: it is reported
// with its object's name when made, draws nothing, and the rest of the screen draws.
TEST(DrawList, APictureWithoutARectangleIsReportedAndTheRestDraws) {
    UiWorld w;
    w.Spawn(uitest::CanvasJson(R"({"name": "Loose", "components": [{"type": "Image"}]},
        {"name": "Fine", "components": [{"type": "RectTransform"}, {"type": "Image"}]})"));
    w.Step();
    EXPECT_TRUE(w.log.Contains("Loose")) << w.log.All();
    EXPECT_TRUE(w.log.Contains("no RectTransform")) << w.log.All();
    EXPECT_EQ(w.Ui().BuildDrawList().vertices.size(), 4u);
}

// Pictures are packed into the atlas as they are first drawn; a later picture that
// makes a page grow must not leave the earlier ones of the same frame pointing at the
// page's old height.
TEST(DrawList, APageThatGrowsWhileDrawingLeavesEarlierPicturesRight) {
    UiWorld w;
    w.dir.Write("Sprites/Small.sprite.json", R"({"size": [32, 32], "shapes": [{"shape": "Rect"}]})");
    w.dir.Write("Sprites/Big.sprite.json", R"({"size": [900, 900], "shapes": [{"shape": "Rect"}]})");
    w.Spawn(uitest::CanvasJson(
        R"({"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]},
              {"type": "Image", "sprite": "res:Sprites/Small"}]},
           {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]},
              {"type": "Image", "sprite": "res:Sprites/Big"}]})"));
    w.Step();
    const UiDrawList& d = w.Ui().BuildDrawList();
    const auto& pages = w.Ui().Atlas().Pages();
    ASSERT_GT(pages[0].height, 256) << "the big picture grew the first page";
    auto small = w.res.Load<engine::ui::Sprite>("Sprites/Small");
    const engine::Vec4 uv = w.Ui().Atlas().RegionOf(small.Shared()).uv;
    ASSERT_GE(d.vertices.size(), 4u);
    float v0 = 1, v1 = 0;
    for (size_t i = 0; i < 4; ++i) {
        v0 = std::min(v0, d.vertices[i].uv.y);
        v1 = std::max(v1, d.vertices[i].uv.y);
    }
    EXPECT_FLOAT_EQ(v0, uv.y);
    EXPECT_FLOAT_EQ(v1, uv.w);
}
