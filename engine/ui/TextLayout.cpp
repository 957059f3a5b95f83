/*
 * Turns UTF-8 text into positioned lines, characters and glyph quads. Parse resolves the tags into
 * a flat list of items with size, colour, advance and kerning, and BreakLines cuts that list into
 * index ranges. LayoutText then makes two passes over the ranges: the first measures each line and
 * stacks them downwards from 0, the second shifts them to the alignment point and emits characters
 * and glyphs. The y axis points up, so descents are negative and later lines have smaller y.
 * CaretPosition reads the finished layout.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/InterfaceFont.h"

namespace engine::ui {

namespace {

// One shown character or line feed. Kerning is kept apart from the advance because the first item
// of a line must drop it, and where lines start is not known until BreakLines has run.
struct Item {
    char32_t cp = 0;
    float size = 0;
    std::optional<Color> color;
    float advance = 0;  // without kerning
    float kern = 0;     // against the item before it
};

// Signs, exponents and blanks are refused, which leaves a tag such as <size=-5> showing as
// written.
bool ParseNumber(std::u32string_view s, float& out) {
    if (s.empty() || s.size() > 12) return false;
    std::string a;
    for (char32_t c : s) {
        if (!((c >= U'0' && c <= U'9') || c == U'.')) return false;
        a.push_back(char(c));
    }
    out = std::strtof(a.c_str(), nullptr);
    return true;
}

int Hex(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    return -1;
}

// Writes `out` only when every digit is valid. "#FF8000" gives 255, 128, 0 and keeps the preset
// alpha of 255; the nine-character form replaces the alpha as well.
bool ParseHexColor(std::u32string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != U'#') return false;
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        int hi = Hex(s[1 + 2 * i]), lo = Hex(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = Color::Bytes(v[0], v[1], v[2], v[3]);
    return true;
}

// Splits the text into shown characters with their sizes and colours.
void Parse(const std::u32string& text, const TextSettings& st, std::vector<Item>& items) {
    // The text's own size sits at the bottom and is never popped, so sizes.back() is valid however
    // many closing tags appear.
    std::vector<float> sizes{st.fontSize};
    std::vector<Color> colors;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (st.richText && c == U'<') {
            size_t close = text.find(U'>', i + 1);
            // At most 39 characters may stand between the brackets. Beyond that, or with no
            // closing bracket, the '<' is shown as an ordinary character.
            if (close != std::u32string::npos && close - i <= 40) {
                std::u32string_view tag(&text[i + 1], close - i - 1);
                bool ok = true;
                float n = 0;
                Color col;
                if (tag.starts_with(U"size=")) {
                    std::u32string_view v = tag.substr(5);
                    bool percent = !v.empty() && v.back() == U'%';
                    if (percent) v.remove_suffix(1);
                    ok = ParseNumber(v, n) && n > 0;
                    // A percentage refers to the text's size, not to the enclosing tag: with
                    // fontSize 36, 50% gives 18 even inside another size tag.
                    if (ok) sizes.push_back(percent ? st.fontSize * n / 100.0f : n);
                } else if (tag == U"/size") {
                    // A closing tag with nothing to close is still swallowed rather than shown.
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (tag.starts_with(U"color=")) {
                    ok = ParseHexColor(tag.substr(6), col);
                    if (ok) colors.push_back(col);
                } else if (tag == U"/color") {
                    if (!colors.empty()) colors.pop_back();
                } else if (tag == U"br") {
                    // The line feed carries the current size because an empty line takes its
                    // height from it.
                    items.push_back({U'\n', sizes.back(), std::nullopt, 0, 0});
                } else {
                    ok = false;
                }
                if (ok) {
                    // Continue from the closing bracket. A tag that was not accepted falls through
                    // instead, and its characters are added one by one.
                    i = close;
                    continue;
                }
            }
        }
        Item it;
        // A tab becomes a space here, so it also counts as a place to wrap.
        it.cp = c == U'\t' ? U' ' : c;
        it.size = sizes.back();
        if (!colors.empty()) it.color = colors.back();
        items.push_back(it);
    }
    const Font& f = *st.font;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        // Line feeds and carriage returns keep an advance of zero and take no kerning.
        if (it.cp == U'\n' || it.cp == U'\r') continue;
        it.advance = f.Find(it.cp).advance * it.size;
        // Kerning scales with one font size, so a pair of different sizes gets none.
        if (i > 0 && items[i - 1].size == it.size && items[i - 1].cp != U'\n')
            it.kern = f.Kerning(items[i - 1].cp, it.cp) * it.size;
    }
}

struct LineRange {
    size_t begin = 0, end = 0;  // items [begin, end), the line feed not included
};

// Fills `lines` greedily, each line taking as many items as fit. Items must already carry their
// advance and kerning. A text ending in a line feed gets a last empty line: "a\n" gives [0, 1) and
// [2, 2).
void BreakLines(const std::vector<Item>& items, const TextSettings& st, std::vector<LineRange>& lines) {
    const float maxWidth = st.rect.Width();
    // A rectangle without width turns wrapping off, since otherwise each character would land on
    // its own line.
    const bool wrap = st.wrap && maxWidth > 0;
    size_t start = 0;
    while (true) {
        float pen = 0;
        size_t i = start;
        size_t lastSpace = SIZE_MAX;
        bool broke = false;
        for (; i < items.size(); ++i) {
            const Item& it = items[i];
            if (it.cp == U'\n') {
                lines.push_back({start, i});
                start = i + 1;
                broke = true;
                break;
            }
            float adv = it.advance + (i > start ? it.kern : 0.0f);
            // Spaces may overhang the edge and never start a new line. Requiring i > start puts at
            // least one item on each line, so the loop advances even in a box narrower than one
            // character. The small slack keeps rounding from wrapping a line that just fits.
            if (wrap && it.cp != U' ' && i > start && pen + adv > maxWidth + 0.01f) {
                // Break after the last space, which stays on the line it ends. With advances of 10
                // and a width of 50, "one two" overflows at the 'w' and splits into [0, 4) and [4,
                // 7).
                if (lastSpace != SIZE_MAX && lastSpace > start) {
                    lines.push_back({start, lastSpace + 1});
                    start = lastSpace + 1;
                } else {
                    // No usable space on this line, so the word itself is cut before the item that
                    // does not fit.
                    lines.push_back({start, i});
                    start = i;
                }
                broke = true;
                break;
            }
            if (it.cp == U' ') lastSpace = i;
            pen += adv;
        }
        if (!broke) {
            lines.push_back({start, items.size()});
            return;
        }
        if (start >= items.size() && items.back().cp != U'\n') return;
    }
}

}  // namespace

void LayoutText(std::string_view textUtf8, const TextSettings& st, TextLayoutResult& out) {
    // Cleared before the font check, so a missing font yields an empty result and not the previous
    // one.
    out.Clear();
    if (!st.font) return;
    const Font& font = *st.font;
    std::u32string text = DecodeUtf8(textUtf8);
    std::vector<Item> items;
    Parse(text, st, items);
    std::vector<LineRange> ranges;
    if (!items.empty()) BreakLines(items, st, ranges);

    struct Metrics {
        float ascent, descent, gap;
    };
    // The largest size on a line sets its height. Carriage returns are left out, so a line holding
    // only one counts as empty.
    auto metricsOf = [&](const LineRange& r) {
        float maxSize = 0;
        for (size_t i = r.begin; i < r.end; ++i)
            if (items[i].cp != U'\r') maxSize = std::max(maxSize, items[i].size);
        if (maxSize <= 0) {
            // An empty line takes the size of the line feed that ends it, or the text's.
            maxSize = r.end < items.size() ? items[r.end].size : st.fontSize;
        }
        float a = font.Ascent() * maxSize, d = font.Descent() * maxSize;
        // The gap is what the line height adds beyond ascent and descent. With ascent 0.8, descent
        // -0.2 and line height 1.2, size 40 gives 32, -8 and 8.
        return Metrics{a, d, font.LineHeight() * maxSize - (a - d)};
    };

    // Vertical placement with the first line's top at 0.
    std::vector<LaidLine>& lines = out.lines;
    float baseline = 0, prevDescent = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        Metrics m = metricsOf(ranges[k]);
        // With those numbers the first baseline is -32 and the second -32 - (8 + 32 + 8) = -80.
        // Line spacing scales the whole step but leaves the first line alone.
        baseline = k == 0 ? -m.ascent : baseline - (-prevDescent + m.ascent + m.gap) * st.lineSpacing;
        LaidLine line;
        line.firstCharacter = 0;
        line.baseline = baseline;
        line.top = baseline + m.ascent;
        line.bottom = baseline + m.descent;
        prevDescent = m.descent;
        // Width by advances, trailing spaces left out.
        float pen = 0, width = 0;
        for (size_t i = ranges[k].begin; i < ranges[k].end; ++i) {
            pen += items[i].advance + (i > ranges[k].begin ? items[i].kern : 0.0f);
            if (items[i].cp != U' ' && items[i].cp != U'\r') width = pen;
        }
        line.width = width;
        lines.push_back(line);
    }
    // The first top is 0, so the depth of the last bottom is the full height: 88 for the two lines
    // above.
    const float height = lines.empty() ? 0.0f : -lines.back().bottom;
    // The enum counts by rows of three: MiddleRight is 5, which gives column 2 and row 1.
    const int h = int(st.alignment) % 3, v = int(st.alignment) / 3;
    const UiRect& r = st.rect;
    float top = v == 0 ? r.max.y : v == 1 ? r.Center().y + height * 0.5f : r.min.y + height;

    float minX = 1e30f, maxX = -1e30f, widest = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        LaidLine& line = lines[k];
        line.baseline += top;
        line.top += top;
        line.bottom += top;
        line.x = h == 0 ? r.min.x : h == 1 ? r.Center().x - line.width * 0.5f : r.max.x - line.width;
        // Counts characters, not items: line feeds are missing from the characters, so the two
        // indexes drift apart after the first one.
        line.firstCharacter = int(out.characters.size());
        widest = std::max(widest, line.width);
        float pen = line.x;
        for (size_t i = ranges[k].begin; i < ranges[k].end; ++i) {
            const Item& it = items[i];
            // Must follow the same kerning rule as the width pass, or centred and right-aligned
            // lines would be misplaced.
            if (i > ranges[k].begin) pen += it.kern;
            LaidCharacter ch;
            ch.codepoint = it.cp;
            ch.line = int(k);
            ch.penX = pen;
            ch.advance = it.advance;
            ch.size = it.size;
            if (it.cp != U'\r') {
                const Glyph& g = font.Find(it.cp);
                const float s = it.size;
                ch.topLeft = Vec2(pen + g.inkMin.x * s, line.top);
                ch.bottomLeft = Vec2(pen + g.inkMin.x * s, line.bottom);
                // A character without a quad or ink, such as a space, keeps its character entry
                // but adds no glyph.
                if (g.quadMax.x > g.quadMin.x && g.inkMax.x > g.inkMin.x) {
                    ch.visible = true;
                    LaidGlyph lg;
                    const Vec2 origin(pen, line.baseline);
                    lg.min = origin + g.quadMin * s;
                    lg.max = origin + g.quadMax * s;
                    lg.uv = Vec4(g.uvMin, g.uvMax);
                    lg.size = it.size;
                    lg.color = it.color;
                    lg.character = int(out.characters.size());
                    out.glyphs.push_back(lg);
                    // Measured from the ink, because the quad is wider by its distance padding.
                    minX = std::min(minX, pen + g.inkMin.x * s);
                    maxX = std::max(maxX, pen + g.inkMax.x * s);
                }
            } else {
                ch.topLeft = Vec2(pen, line.top);
                ch.bottomLeft = Vec2(pen, line.bottom);
            }
            out.characters.push_back(ch);
            pen += it.advance;
        }
        line.characterCount = int(out.characters.size()) - line.firstCharacter;
    }
    out.preferredSize = Vec2(widest, height);
    // Without ink, minX and maxX still hold their start values, so the box collapses to the
    // alignment point, or to the first line's top if there are lines.
    if (out.glyphs.empty()) {
        float x = h == 0 ? r.min.x : h == 1 ? r.Center().x : r.max.x;
        float y = lines.empty() ? (v == 0 ? r.max.y : v == 1 ? r.Center().y : r.min.y) : lines[0].top;
        out.bounds = {Vec2(x, y), Vec2(x, y)};
    } else {
        out.bounds = {Vec2(minX, lines.back().bottom), Vec2(maxX, lines.front().top)};
    }
}

Vec2 CaretPosition(const TextLayoutResult& layout, const TextSettings& st, int index, float& lineTop,
                   float& lineBottom) {
    const auto& chars = layout.characters;
    // With no character to stand beside, the caret takes one line of the text's own size, aligned
    // in the rectangle.
    if (chars.empty() || layout.lines.empty()) {
        const Font& f = *st.font;
        float height = (f.Ascent() - f.Descent()) * st.fontSize;
        const int h = int(st.alignment) % 3, v = int(st.alignment) / 3;
        const UiRect& r = st.rect;
        float top = v == 0 ? r.max.y : v == 1 ? r.Center().y + height * 0.5f : r.min.y + height;
        lineTop = top;
        lineBottom = top - height;
        float x = h == 0 ? r.min.x : h == 1 ? r.Center().x : r.max.x;
        return Vec2(x, lineBottom);
    }
    // Out-of-range positions are clamped. With three characters, 3 and 7 both land behind the last
    // one, at its pen position plus its advance.
    index = std::clamp(index, 0, int(chars.size()));
    const bool after = index == int(chars.size());
    const LaidCharacter& c = chars[size_t(after ? index - 1 : index)];
    const LaidLine& line = layout.lines[size_t(c.line)];
    lineTop = line.top;
    lineBottom = line.bottom;
    return Vec2(after ? c.penX + c.advance : c.penX, line.bottom);
}

}  // namespace engine::ui
