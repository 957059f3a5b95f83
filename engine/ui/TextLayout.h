#pragma once
// Lays a text out in a rectangle: line breaks, word wrapping, alignment, kerning and
// the rich-text tags `<size=N>` (pixels, or `N%` of the text's size), `<color=#RRGGBB>`
// (or #RRGGBBAA) with their closing tags and `<br>`. Text typed by a player is laid
// out with rich text off, so its angle brackets stay letters. A tag that is not one
// of these shows as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Font;
}

namespace engine::ui {

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct TextSettings {
    const Font* font = nullptr;
    float fontSize = 36;  // canvas units per em (ascent to descent)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;  // multiplies the distance between baselines
    UiRect rect;            // the box to lay out in, local units
};

struct LaidGlyph {
    Vec2 min{0.0f}, max{0.0f};  // quad, local units (includes the distance padding)
    Vec4 uv{0.0f};
    float size = 0;              // font size of this glyph
    std::optional<Color> color;  // from a colour tag
    int character = 0;           // index into TextLayoutResult::characters
};

struct LaidCharacter {
    char32_t codepoint = 0;
    int line = 0;
    float penX = 0;  // where the character's advance starts
    float advance = 0;
    float size = 0;
    Vec2 topLeft{0.0f};     // left edge of its ink at the top of its line
    Vec2 bottomLeft{0.0f};  // left edge of its ink at the bottom of its line
    bool visible = false;
};

struct LaidLine {
    int firstCharacter = 0, characterCount = 0;
    float x = 0;      // pen start after alignment
    float width = 0;  // advance width without trailing spaces
    float baseline = 0, top = 0, bottom = 0;
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidCharacter> characters;  // every character shown (tags removed)
    std::vector<LaidLine> lines;
    // The box of the laid-out text: from the left edge of the leftmost ink to the right
    // edge of the rightmost, from the top of the first line to the bottom of the last.
    // An empty text has an empty box at the alignment point.
    UiRect bounds;
    Vec2 preferredSize{0.0f};  // widest line by its advances, and the height of all lines
    void Clear() {
        glyphs.clear();
        characters.clear();
        lines.clear();
        bounds = {};
        preferredSize = Vec2(0.0f);
    }
};

void LayoutText(std::string_view text, const TextSettings& settings, TextLayoutResult& out);

// The caret's x and line for a position between characters (0 = before the first).
Vec2 CaretPosition(const TextLayoutResult& layout, const TextSettings& settings, int characterIndex,
                   float& lineTop, float& lineBottom);

}  // namespace engine::ui

ORB_ENUM_NAMES(engine::ui::TextAnchor, {"UpperLeft", engine::ui::TextAnchor::UpperLeft},
               {"UpperCenter", engine::ui::TextAnchor::UpperCenter},
               {"UpperRight", engine::ui::TextAnchor::UpperRight},
               {"MiddleLeft", engine::ui::TextAnchor::MiddleLeft},
               {"MiddleCenter", engine::ui::TextAnchor::MiddleCenter},
               {"MiddleRight", engine::ui::TextAnchor::MiddleRight},
               {"LowerLeft", engine::ui::TextAnchor::LowerLeft},
               {"LowerCenter", engine::ui::TextAnchor::LowerCenter},
               {"LowerRight", engine::ui::TextAnchor::LowerRight});
