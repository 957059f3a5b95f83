#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/ui/InterfaceFont.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using engine::Font;
using engine::Vec2;
using engine::ui::LayoutText;
using engine::ui::TextAnchor;
using engine::ui::TextLayoutResult;
using engine::ui::TextSettings;
using engine::ui::UiRect;

namespace {

TextSettings Settings(float size, UiRect rect, TextAnchor align = TextAnchor::UpperLeft, bool rich = true) {
    TextSettings s;
    s.font = engine::ui::SystemFont().get();
    s.fontSize = size;
    s.rect = rect;
    s.alignment = align;
    s.richText = rich;
    return s;
}

TextLayoutResult Lay(const std::string& text, const TextSettings& s) {
    TextLayoutResult r;
    LayoutText(text, s, r);
    return r;
}

float Advance(char32_t c, float size) {
    return engine::ui::SystemFont()->Find(c).advance * size;
}

const UiRect WIDE{{-500, -100}, {500, 100}};

}  // namespace

// "<size=50>% </size>42" at size 80: the percent sign and the space are laid out at 50,
// the digits at 80; the line is as tall as its tallest size.
TEST(Text, SizeTagsSetTheSizeOfWhatTheyEnclose) {
    auto plain = Lay("%42", Settings(80, WIDE));
    auto tagged = Lay("<size=50>% </size>42", Settings(80, WIDE));
    ASSERT_EQ(tagged.characters.size(), 4u);
    EXPECT_EQ(tagged.characters[0].size, 50);
    EXPECT_EQ(tagged.characters[1].size, 50);
    EXPECT_EQ(tagged.characters[2].size, 80);
    EXPECT_EQ(tagged.characters[3].size, 80);
    // The small percent sign's quad is 50/80 of the full-size one.
    float h80 = plain.glyphs[0].max.y - plain.glyphs[0].min.y;
    float h50 = tagged.glyphs[0].max.y - tagged.glyphs[0].min.y;
    EXPECT_NEAR(h50 / h80, 50.0f / 80.0f, 1e-4);
    // The digits start after the small "% " advances.
    EXPECT_NEAR(tagged.characters[2].penX - tagged.characters[0].penX, Advance('%', 50) + Advance(' ', 50),
                1e-3);
    EXPECT_NEAR(tagged.lines[0].top - tagged.lines[0].bottom, plain.lines[0].top - plain.lines[0].bottom,
                1e-3);

    // A position suffix: large number, a tiny space, the suffix at the text's own size.
    auto race = Lay("<size=55>2</size><size=9> </size>nd", Settings(30, WIDE));
    ASSERT_EQ(race.characters.size(), 4u);
    EXPECT_EQ(race.characters[0].size, 55);
    EXPECT_EQ(race.characters[1].size, 9);
    EXPECT_EQ(race.characters[2].size, 30);
    // Percent sizes are shares of the text's size.
    EXPECT_EQ(Lay("<size=50%>a</size>", Settings(80, WIDE)).characters[0].size, 40);
}

TEST(Text, OnlyKnownTagsAreMarkupAndPlayerTextIsNever) {
    struct Case {
        const char* text;
        bool rich;
        const char* shown;
    };
    const Case cases[] = {
        {"<size=50>ab</size>", true, "ab"},
        {"<color=#FF0000>ab</color>", true, "ab"},
        {"a<br>b", true, "ab"},
        {"<b>ab</b>", true, "<b>ab</b>"},
        {"<size=50ab", true, "<size=50ab"},
        {"<size=-3>ab", true, "<size=-3>ab"},
        {"<size=50>ab</size>", false, "<size=50>ab</size>"},
    };
    for (const Case& c : cases) {
        auto r = Lay(c.text, Settings(40, WIDE, TextAnchor::UpperLeft, c.rich));
        std::u32string shown;
        for (const auto& ch : r.characters) shown.push_back(ch.codepoint);
        EXPECT_EQ(shown, engine::ui::DecodeUtf8(c.shown)) << c.text;
    }
    auto colored = Lay("a<color=#FF000080>b</color>c", Settings(40, WIDE));
    ASSERT_EQ(colored.glyphs.size(), 3u);
    EXPECT_FALSE(colored.glyphs[0].color.has_value());
    EXPECT_EQ(colored.glyphs[1].color, engine::Color::Bytes(255, 0, 0, 128));
    EXPECT_EQ(Lay("a<br>b", Settings(40, WIDE)).lines.size(), 2u);
}

TEST(Text, WrappingLineBreaksAndAlignment) {
    const float lineHeight = engine::ui::SystemFont()->LineHeight() * 40;
    // "one two" fits in the width; "three" goes to the next line.
    float oneTwo = Advance('o', 40) * 2 + Advance('n', 40) + Advance('e', 40) + Advance(' ', 40) +
                   Advance('t', 40) + Advance('w', 40);
    UiRect box{{0, -300}, {oneTwo + 30, 0}};
    auto wrapped = Lay("one two three", Settings(40, box));
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0].characterCount, 8);  // "one two " with its trailing space
    EXPECT_EQ(wrapped.characters[wrapped.lines[1].firstCharacter].codepoint, U't');
    EXPECT_NEAR(wrapped.lines[0].baseline - wrapped.lines[1].baseline, lineHeight, 1e-3);

    auto noWrap = [&] {
        auto s = Settings(40, box);
        s.wrap = false;
        return Lay("one two three", s);
    }();
    EXPECT_EQ(noWrap.lines.size(), 1u);
    auto breaks = Lay("a\n\nb\n", Settings(40, box));
    EXPECT_EQ(breaks.lines.size(), 4u);
    auto spaced = [&] {
        auto s = Settings(40, box);
        s.lineSpacing = 1.5f;
        return Lay("a\nb", s);
    }();
    EXPECT_NEAR(spaced.lines[0].baseline - spaced.lines[1].baseline, lineHeight * 1.5f, 1e-3);
    // A word longer than the line breaks between letters.
    EXPECT_GT(Lay("abcdefghijklmnopqrstuvwxyz", Settings(40, box)).lines.size(), 1u);

    struct Case {
        TextAnchor align;
        float wantCenterX, wantCenterY;  // of the bounds, roughly (ink sits inside advances)
    };
    const UiRect r{{-200, -100}, {200, 100}};
    for (Case c : {Case{TextAnchor::MiddleCenter, 0, 0}, Case{TextAnchor::UpperLeft, -200, 100},
                   Case{TextAnchor::LowerRight, 200, -100}}) {
        auto l = Lay("Mm", Settings(40, r, c.align));
        const UiRect& b = l.bounds;
        int h = int(c.align) % 3, v = int(c.align) / 3;
        float x = h == 0 ? b.min.x : h == 1 ? b.Center().x : b.max.x;
        float y = v == 0 ? b.max.y : v == 1 ? b.Center().y : b.min.y;
        EXPECT_NEAR(x, c.wantCenterX, 4.0f) << int(c.align);
        EXPECT_NEAR(y, c.wantCenterY, 4.0f) << int(c.align);
    }
}

// The bounds a caller reads straight after changing the text are those of the new
// text: the left edge of its ink, and the top-left of its first character.
TEST(Text, BoundsAreCurrentRightAfterAChange) {
    uitest::UiWorld w;
    auto& canvas = w.Spawn(uitest::CanvasJson(
        R"({"name": "Price", "components": [{"type": "RectTransform", "sizeDelta": [400, 60]},
            {"type": "Text", "text": "10", "fontSize": 40, "alignment": "MiddleCenter"}]})"));
    w.Step();
    auto& text = w.Get<engine::ui::Text>(canvas, "Price");
    float shortLeft = text.TextBounds().min.x;
    text.SetText("10,000");
    float longLeft = text.TextBounds().min.x;
    EXPECT_LT(longLeft, shortLeft - 30) << "centred: a longer text reaches further left";
    EXPECT_GT(text.TextBounds().max.x, -longLeft - 4);
    // The first character's top-left: its ink's left edge, at the top of the line.
    Vec2 tl = text.FirstCharacterTopLeft();
    EXPECT_FLOAT_EQ(tl.x, longLeft);
    EXPECT_NEAR(tl.y, text.TextBounds().max.y, 1e-4);
    EXPECT_EQ(text.LineCount(), 1);
    // Moving the rectangle moves nothing in local space; resizing re-lays out.
    text.alignment = TextAnchor::MiddleLeft;
    EXPECT_NEAR(text.TextBounds().min.x, -200, 6.0f);

    text.SetText("");
    EXPECT_EQ(text.TextBounds().Size(), Vec2(0, 0));
    EXPECT_THROW(text.FirstCharacterTopLeft(), std::out_of_range);
}
