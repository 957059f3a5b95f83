/*
 * Turns the text and its settings into a cached glyph layout and draws from that cache. Settings()
 * gathers font, options and rectangle, and Rebuild() runs LayoutText only when these or the text
 * version differ from the last build. Measuring and drawing both call Rebuild() first, so neither
 * sees a stale layout. Tint and outline are applied while drawing and need no new layout.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

void Text::Reflect(Fields<Text>& f) {
    f.Inherit<Graphic>()
        .Add("text", &Text::text_)
        .Add("font", &Text::font)
        .Add("fontSize", &Text::fontSize)
        .Add("alignment", &Text::alignment)
        .Add("wrap", &Text::wrap)
        .Add("richText", &Text::richText)
        .Add("lineSpacing", &Text::lineSpacing)
        .Add("outlineColor", &Text::outlineColor)
        .Add("outlineWidth", &Text::outlineWidth);
}

void Text::SetText(std::string text) {
    // Equal text keeps the version, so the cached layout stays valid.
    if (text == text_) return;
    text_ = std::move(text);
    ++textVersion_;
}

glm::u8vec4 Text::OutlineColorBytes() const {
    auto b = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
    return {b(outlineColor.r), b(outlineColor.g), b(outlineColor.b), b(outlineColor.a)};
}

const Font& Text::UsedFont() const {
    if (font) return *font;
    // Fetched on first need and then kept, so the font pointer in the layout key stays the same
    // between calls.
    if (!defaultFont_) defaultFont_ = DefaultFont(InScene() ? Scene().Assets() : nullptr);
    return *defaultFont_;
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.font = &UsedFont();
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.wrap = wrap;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    s.rect = GetComponent<RectTransform>() ? Rect().Rect() : UiRect{};
    return s;
}

void Text::Rebuild() {
    TextSettings s = Settings();
    // The version stands in for the string, which spares comparing its characters.
    Key k{s.font, s.fontSize, s.lineSpacing, s.alignment, s.wrap, s.richText, s.rect, textVersion_};
    if (builtOnce_ && k == built_) return;
    LayoutText(text_, s, layout_);
    built_ = k;
    builtOnce_ = true;
}

const TextLayoutResult& Text::Layout() {
    Rebuild();
    return layout_;
}

Vec2 Text::FirstCharacterTopLeft() {
    const auto& l = Layout();
    // Line feeds are not stored as characters, so a text of only line feeds throws too.
    if (l.characters.empty())
        throw std::out_of_range("the text of '" + Object().Name() + "' has no characters");
    return l.characters.front().topLeft;
}

void Text::Populate(UiMeshBuilder& b) {
    Rebuild();
    const Font& f = UsedFont();
    const Color base = DrawColor();
    Color outline = outlineColor;
    outline.a *= base.a;
    for (const LaidGlyph& g : layout_.glyphs) {
        Color c = base;
        // A tag's colour replaces the base colour but still takes the tint and the base alpha.
        if (g.color)
            c = Color(g.color->r * Tint().r, g.color->g * Tint().g, g.color->b * Tint().b,
                      g.color->a * base.a);
        // Outline width in ems of the glyph, at most what the distance field holds.
        float o = outlineWidth > 0 ? std::min(outlineWidth / g.size, f.DistanceBand() * 0.9f) : 0.0f;
        // An outline of 2 on a glyph of size 40 is passed as 0.05, unless the band limit is lower.
        b.Glyph(g.min, g.max, g.uv, c, outline, o, &f);
    }
    if (editor_) editor_->DrawCaret(b, *this);
}

}  // namespace engine::ui
