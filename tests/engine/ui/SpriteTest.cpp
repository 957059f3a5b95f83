/*
 * Writes sprite descriptions, and one PNG, into a temporary folder, loads them through the
 * engine's resource store and checks the pixels, sizes or error texts that come back. Pixel
 * coordinates count from the bottom left, so a larger y is higher in the picture. The PNG encoder
 * is compiled into this file with static linkage, which keeps its functions from clashing with
 * another copy in the same program.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/detail/SpriteRaster.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using engine::ui::Sprite;

namespace {

// The store is built on the temporary folder's path, so dir has to stay declared before res:
// members are constructed in that order and destroyed in reverse.
class Sprites : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so the registration must bear being repeated within
    // one process.
    void SetUp() override { game::RegisterGameTypes(); }
    // Each call writes a new numbered file (S1, S2, ...), so one test can hold several sprites
    // without overwriting a description. The store is asked for the name without ".sprite.json".
    std::shared_ptr<const Sprite> Load(const std::string& json) {
        dir.Write("Sprites/S" + std::to_string(++n) + ".sprite.json", json);
        return res.Load<Sprite>("Sprites/S" + std::to_string(n)).Shared();
    }
    // Gives the message of a failed load. Only AssetError is caught; another exception type
    // escapes and fails the test by itself.
    std::string LoadError(const std::string& json) {
        try {
            Load(json);
        } catch (const engine::AssetError& e) {
            return e.what();
        }
        // Holds none of the fragments the cases look for, so a description that loads by mistake
        // fails its case.
        return "no error";
    }
    testing_support::TempDir dir{"orbcast-sprites"};
    engine::Resources res{dir.Path()};
    int n = 0;
};

int Alpha(const Sprite& s, int x, int y) {
    return s.Pixel(x, y).w;
}

}  // namespace

// Each shape covers what it should, fully inside, not at all outside, and with a soft
// (anti-aliased) edge in between.
TEST_F(Sprites, ShapesCoverTheirAreaWithAntiAliasedEdges) {
    // An inclusive alpha range: 255 to 255 means fully inside, 0 to 0 untouched, and a wide range
    // an edge pixel whose exact coverage is left open. For the circle of radius 20 about (32, 32),
    // pixel (45, 46) has its centre about 19.8 away, hence 40 to 220.
    struct Probe {
        int x, y;
        int minAlpha, maxAlpha;
    };
    struct Case {
        const char* name;
        const char* shape;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"circle",
         R"({"shape": "Circle", "radius": 20})",
         {{32, 32, 255, 255}, {2, 2, 0, 0}, {45, 46, 40, 220}, {32, 45, 255, 255}}},
        {"rounded rect",
         R"({"shape": "Rect", "size": [60, 40], "radius": 12})",
         {{32, 32, 255, 255}, {3, 13, 0, 10}, {32, 13, 255, 255}, {2, 32, 255, 255}, {61, 51, 0, 10}}},
        {"ring",
         R"({"shape": "Ring", "radius": 28, "width": 8})",
         {{32, 32, 0, 0}, {32, 56, 255, 255}, {8, 32, 255, 255}, {32, 44, 0, 0}}},
        {"half ring arc",
         R"({"shape": "Ring", "radius": 28, "width": 8, "startAngle": 0, "endAngle": 180})",
         {{32, 56, 255, 255}, {32, 8, 0, 0}}},
        {"star",
         R"({"shape": "Star", "radius": 30, "innerRadius": 12, "points": 5})",
         {{32, 32, 255, 255}, {32, 58, 255, 255}, {32, 4, 0, 0}}},
        {"triangle",
         R"({"shape": "Polygon", "vertices": [[4, 4], [60, 4], [32, 60]]})",
         {{32, 20, 255, 255}, {6, 58, 0, 0}, {58, 58, 0, 0}}},
        {"line",
         R"({"shape": "Line", "from": [8, 32], "to": [56, 32], "width": 6})",
         {{32, 32, 255, 255}, {32, 40, 0, 0}, {4, 32, 0, 0}}},
    };
    for (const Case& c : cases) {
        // The shapes without a centre are expected in the middle of the 64 x 64 picture, and the
        // probes are placed for that.
        auto s = Load(std::string(R"({"size": [64, 64], "shapes": [)") + c.shape + "]}");
        for (const Probe& p : c.probes) {
            int a = Alpha(*s, p.x, p.y);
            EXPECT_GE(a, p.minAlpha) << c.name << " at " << p.x << "," << p.y;
            EXPECT_LE(a, p.maxAlpha) << c.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(Sprites, FillsStrokesGradientsStripesAndErasing) {
    // A white disc with a black stroke, a gradient bar, flag stripes, and a hole.
    auto s = Load(R"({"size": [100, 100], "shapes": [
        {"shape": "Circle", "center": [25, 75], "radius": 20, "fill": "#FFFFFF", "stroke": "#000000", "strokeWidth": 4},
        {"shape": "Rect", "center": [75, 75], "size": [40, 40],
         "gradient": {"kind": "Linear", "from": [75, 55], "to": [75, 95], "colors": ["#FF0000", "#0000FF"]}},
        {"shape": "Stripes", "center": [50, 25], "size": [90, 30], "colors": ["#000000", "#FF0000", "#FFCC00"]},
        {"shape": "Circle", "center": [75, 75], "radius": 6, "mode": "Erase"}]})");
    auto px = [&](int x, int y) { return s->Pixel(x, y); };
    EXPECT_EQ(px(25, 75), (glm::u8vec4{255, 255, 255, 255}));
    // This pixel's centre is 20.5 from the disc's, beyond its radius of 20, so full black needs
    // the stroke to reach outside the edge too.
    EXPECT_EQ(px(25, 95), (glm::u8vec4{0, 0, 0, 255})) << "the stroke runs along the edge";
    // The bar runs from red at y 55 to blue at y 95. At y 58 it is about 9% of the way, so red is
    // near 233 and blue near 22.
    EXPECT_GT(px(75, 58).x, 200);
    EXPECT_LT(px(75, 58).z, 50);
    EXPECT_GT(px(75, 92).z, 200);
    // The erasing circle comes last in the list, after the bar it cuts through.
    EXPECT_EQ(px(75, 75).w, 0) << "erased";
    // The stripes span y 10 to 40 in three bands of 10, the first colour on top.
    EXPECT_EQ(px(50, 36), (glm::u8vec4{0, 0, 0, 255}));      // top band
    EXPECT_EQ(px(50, 25), (glm::u8vec4{255, 0, 0, 255}));    // middle band
    EXPECT_EQ(px(50, 14), (glm::u8vec4{255, 204, 0, 255}));  // bottom band
}

// A procedural sprite is checked when it loads but drawn when its pixels are first asked
// for: the same pixels as drawing it at once, from its own description.
TEST_F(Sprites, LoadedSpritesDrawTheirOwnShapesWhenFirstAsked) {
    const std::string ring =
        R"({"size": [40, 24], "shapes": [{"shape": "Ring", "radius": 10, "width": 4, "fill": "#FF8000"}]})";
    auto a = Load(ring);
    // Loaded before the ring's pixels are read, so a mix-up between two undrawn sprites would
    // show.
    auto b = Load(R"({"size": [40, 24], "shapes": [{"shape": "Circle", "radius": 11, "fill": "#0080FF"}]})");
    EXPECT_EQ(a->width, 40);
    EXPECT_EQ(a->height, 24);
    // Fields not set here keep their defaults, so the comparison also needs the loader to use the
    // same defaults for absent keys.
    engine::ui::detail::SpriteDesc desc;
    desc.size = {40, 24};
    engine::ui::detail::ShapeDesc shape;
    shape.shape = engine::ui::detail::ShapeKind::Ring;
    shape.radius = 10;
    shape.width = 4;
    shape.fill = engine::Color(1, 128.0f / 255.0f, 0, 1);
    desc.shapes.push_back(shape);
    ASSERT_EQ(a->Pixels().size(), size_t(40 * 24 * 4));
    EXPECT_EQ(a->Pixels(), engine::ui::detail::DrawSprite(desc));
    EXPECT_NE(b->Pixels(), a->Pixels());
    // The ring is hollow at this point, so only the circle can give blue here.
    EXPECT_EQ(b->Pixel(20, 12).z, 255) << "the circle's own colour";
}

TEST_F(Sprites, PngSpritesLoadBottomRowFirst) {
    // A 2 x 2 PNG: top row red, green; bottom row blue, transparent.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    std::string png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through ctx. The final 8 is the row stride: 2 pixels of 4 bytes.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &png, 2, 2, 4, rgba, 8);
    // Stored beside the description, which names the picture relative to its own folder.
    dir.Write("Sprites/flag.png", png);
    auto s = Load(R"({"png": "flag.png", "border": [1, 0, 0, 1], "pixelsPerUnit": 2})");
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->Pixel(0, 1), (glm::u8vec4{255, 0, 0, 255}));
    EXPECT_EQ(s->Pixel(0, 0), (glm::u8vec4{0, 0, 255, 255}));
    EXPECT_EQ(s->Pixel(1, 0).w, 0);
    // 2 pixels at 2 pixels per unit make 1 unit each way.
    EXPECT_EQ(s->NativeSize(), engine::Vec2(1, 1));
    EXPECT_TRUE(s->HasBorder());
}

TEST_F(Sprites, BrokenDescriptionsSayWhatAndWhere) {
    struct Case {
        const char* json;
        // Fragments that must all occur in the message; their order is not checked.
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {R"({"size": [64, 64], "shapes": [{"shape": "Circle", "radius": 10, "radios": 3}]})",
         {"Sprites/S", ".sprite.json", "shapes[0]", "radios"}},
        {R"({"size": [64, 64], "shapes": [{"shape": "Blob"}]})", {"shapes[0].shape", "Blob", "Circle"}},
        {R"({"size": [64, 64], "shapes": [{"shape": "Ring", "radius": 10, "width": 30}]})",
         {"shapes[0].width", "at most the radius"}},
        {R"({"size": [0, 64], "shapes": [{"shape": "Circle", "radius": 10}]})", {"size"}},
        {R"({"size": [64, 64], "border": [40, 0, 40, 0], "shapes": [{"shape": "Circle", "radius": 10}]})",
         {"border", "64x64"}},
        {R"({"png": "missing.png"})", {"png", "missing.png"}},
        // A picture path that would leave the store, to a file that is there.
        {R"({"png": "../outside.png"})", {"png", "is refused"}},
        {R"({"png": "Sub/../../outside.png"})", {"png", "is refused"}},
        {R"({"png": "/etc/passwd"})", {"png", "is refused"}},
        {R"({"size": [64, 64]})", {"needs \"shapes\""}},
    };
    // Both "../" paths lead from Sprites to this existing file, so their errors must come from the
    // refusal and not from a missing picture.
    dir.Write("outside.png", "not looked at");
    for (const Case& c : cases) {
        std::string msg = LoadError(c.json);
        for (const char* part : c.says)
            EXPECT_NE(msg.find(part), std::string::npos) << msg << " lacks " << part;
    }
}
