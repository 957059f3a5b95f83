// Text layout over the baked font: UTF-8 decoding, missing glyphs, kerning, lines.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/render/Font.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

TEST(Font, DecodesUtf8AndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},        // cut short at the end
        {"\xC3(", {0xFFFD, '('}},  // not a continuation byte
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},  // never a lead byte
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(engine::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

TEST(Font, LaysOutLinesWithKerningAndFallbacks) {
    engine::Resources store(testing_support::AssetsDir());
    auto font = store.Load<engine::Font>("Fonts/Default");
    ASSERT_TRUE(font);
    EXPECT_GT(font->Ascent(), 0.5f);
    EXPECT_LT(font->Descent(), 0.0f);
    EXPECT_EQ(font->Atlas()->PixelFormat(), engine::Texture::Format::R8);
    // A letter the font lacks shows as '?', never as nothing.
    EXPECT_EQ(font->Find(0x4E2D).codepoint, uint32_t('?'));
    EXPECT_EQ(font->Find(0xE9).codepoint, 0xE9u);
    // "AV" sits tighter than "A" then "V" side by side.
    EXPECT_LT(font->Kerning('A', 'V'), 0.0f);
    auto av = font->Layout("AV", 1.0f);
    EXPECT_LT(av.boundsMax.x - av.boundsMin.x, font->Find('A').advance + font->Find('V').advance);
    // Lines stack downward by the line height; anchors move the block, not its shape.
    auto two = font->Layout("A\nA", 2.0f, engine::TextAlign::Left, engine::TextAnchor::Baseline);
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.glyphs[0].inkMin.y - two.glyphs[1].inkMin.y, font->LineHeight() * 2.0f, 1e-4f);
    auto top = font->Layout("A\nA", 2.0f, engine::TextAlign::Left, engine::TextAnchor::Top);
    EXPECT_NEAR(top.glyphs[0].inkMin.y - two.glyphs[0].inkMin.y, -font->Ascent() * 2.0f, 1e-4f);
    EXPECT_NEAR(top.boundsMax.y - top.boundsMin.y, two.boundsMax.y - two.boundsMin.y, 1e-4f);
}

// The atlas is baked after the glyphs are placed in it, by a few threads: each glyph's area
// must hold that glyph's distance field (inside the stroke above the middle value, outside
// below it), and the atlas must come out the same every time.
TEST(Font, EachGlyphsAtlasAreaHoldsItsShape) {
    engine::Resources store(testing_support::AssetsDir());
    auto font = store.Load<engine::Font>("Fonts/Default");
    const engine::Texture& atlas = *font->Atlas();
    auto at = [&](const engine::Glyph& g, float u, float v) {
        // (u, v) across the glyph's ink box, mapped into its atlas area through its quad.
        engine::Vec2 ink = glm::mix(g.inkMin, g.inkMax, engine::Vec2(u, v));
        engine::Vec2 t = (ink - g.quadMin) / (g.quadMax - g.quadMin);
        engine::Vec2 uv = glm::mix(g.uvMin, g.uvMax, t);
        int x = int(uv.x * float(atlas.Width())), y = int(uv.y * float(atlas.Height()));
        return int(atlas.Pixels()[size_t(y) * size_t(atlas.Width()) + size_t(x)]);
    };
    for (char c : std::string("IlHT")) {
        const engine::Glyph& g = font->Find(uint32_t(c));
        EXPECT_GT(at(g, 0.5f, 0.5f), 160) << c << ": the middle of the stroke";
    }
    for (char c : std::string("O0o")) {
        const engine::Glyph& g = font->Find(uint32_t(c));
        EXPECT_LT(at(g, 0.5f, 0.5f), 100) << c << ": the hole";
        EXPECT_GT(at(g, 0.5f, 0.93f), 128) << c << ": the top of the ring";
        EXPECT_LT(at(g, 0.02f, 0.02f), 100) << c << ": the corner of its box";
    }
    // Baked by several threads, the atlas is the same every time.
    engine::Resources again(testing_support::AssetsDir());
    EXPECT_EQ(again.Load<engine::Font>("Fonts/Default")->Atlas()->Pixels(), atlas.Pixels());
}

TEST(Font, BrokenFontFilesAreReported) {
    testing_support::TempDir dir("orbcast-fonts");
    dir.Write("Fonts/Junk.ttf", "not a font at all");
    dir.Write("Fonts/Junk.font.json", R"({"file": "Junk.ttf"})");
    dir.Write("Fonts/Missing.font.json", R"({"file": "Nope.ttf", "systemFile": "/nowhere/Nope.ttf"})");
    engine::Resources store(dir.Path());
    for (const char* path : {"Fonts/Junk", "Fonts/Missing"}) {
        try {
            (void)store.Load<engine::Font>(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const engine::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(path) + ".font.json"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
