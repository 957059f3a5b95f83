#pragma once
// A TrueType font baked into a signed-distance-field atlas, and text layout over it.
// One atlas serves every size: glyph metrics are in em units (multiply by the font
// size in world units or pixels). World text uses it; so can the interface.
//
// `.font.json` resources name the TrueType file, looked up next to the resource and
// then at "systemFile" (a desktop font package):
//   {"file": "Lato-Black.ttf", "systemFile": "/usr/share/fonts/truetype/lato/Lato-Black.ttf"}
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Resources;

enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };
enum class TextAnchor : int { Top = 0, Middle = 1, Bottom = 2, Baseline = 3 };

struct Glyph {
    uint32_t codepoint = 0;
    Vec2 uvMin{0.0f}, uvMax{0.0f};      // the quad's area of the atlas (distance band included)
    Vec2 quadMin{0.0f}, quadMax{0.0f};  // the quad relative to the pen on the baseline, em units, y up
    Vec2 inkMin{0.0f}, inkMax{0.0f};    // the glyph's own outline box, em units
    float advance = 0.0f;               // em units
};

// One glyph placed by a layout (units of the layout's size).
struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    Vec2 quadMin{0.0f}, quadMax{0.0f};
    Vec2 inkMin{0.0f}, inkMax{0.0f};
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    // The ink box of every visible glyph (empty text: a zero box at the origin).
    Vec2 boundsMin{0.0f}, boundsMax{0.0f};
    int lineCount = 0;
};

class Font {
public:
    // Bakes the atlas: printable ASCII and Latin-1, `pixelHeight` pixels per em line.
    // Throws std::runtime_error on bytes that are not a usable TrueType font.
    static std::shared_ptr<Font> FromTrueType(std::string bytes, int pixelHeight = 36);

    // Line metrics, em units.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }  // negative
    float LineHeight() const { return lineHeight_; }
    // The glyph for a code point, or the fallback ('?') when the font lacks it.
    const Glyph& Find(uint32_t codepoint) const;
    float Kerning(uint32_t left, uint32_t right) const;
    // The distance-field atlas, baked on the first call (tens of milliseconds).
    const std::shared_ptr<const Texture>& Atlas() const;
    // Width of the distance band around each glyph edge, in em units.
    float DistanceBand() const { return band_; }

    // Lays out UTF-8 text at `size` units per em. Lines break at '\n'. Horizontally,
    // each line is aligned about x = 0; vertically the block is placed by `anchor`
    // about y = 0 (Baseline: the first line's baseline at 0).
    TextLayout Layout(std::string_view utf8, float size, TextAlign align = TextAlign::Left,
                      TextAnchor anchor = TextAnchor::Baseline, float lineSpacing = 1.0f) const;

private:
    Font() = default;
    std::shared_ptr<void> impl_;  // the parsed TrueType file, for kerning
    std::vector<Glyph> glyphs_;
    std::unordered_map<uint32_t, uint32_t> index_;
    mutable std::unordered_map<uint64_t, float> kerning_;
    float kernScale_ = 0.0f;
    // A glyph's place in the atlas, kept until the atlas is baked.
    struct PendingGlyph {
        int glyphIndex = 0;  // the TrueType file's
        size_t glyph = 0;    // into glyphs_
        int x = 0, y = 0, w = 0, h = 0;
    };
    mutable std::vector<PendingGlyph> pending_;
    mutable std::shared_ptr<const Texture> atlas_;
    int atlasHeight_ = 0;
    float scale_ = 0.0f;
    float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f, band_ = 0.1f;
    size_t fallback_ = 0;
};

// Decodes one UTF-8 code point at `i`, advancing it; bad bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

template <class T>
struct ResourceKind;
template <>
struct ResourceKind<Font> {
    static constexpr const char* suffix = ".font.json";
    static std::shared_ptr<Font> Load(Resources& r, const std::string& path,
                                      const std::filesystem::path& file);
};

}  // namespace engine

ORB_ENUM_NAMES(engine::TextAlign, {"Left", engine::TextAlign::Left}, {"Center", engine::TextAlign::Center},
               {"Right", engine::TextAlign::Right});
ORB_ENUM_NAMES(engine::TextAnchor, {"Top", engine::TextAnchor::Top}, {"Middle", engine::TextAnchor::Middle},
               {"Bottom", engine::TextAnchor::Bottom}, {"Baseline", engine::TextAnchor::Baseline});
