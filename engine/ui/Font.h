#pragma once
// A TrueType font for the interface, drawn from a signed-distance atlas: every glyph
// is baked once at `bakeSize` pixels with `padding` pixels of distance around it, so
// one atlas serves every text size and outlines of up to `padding` bake pixels.
// Glyphs bake on first use (printable ASCII at load); the atlas grows as needed.
//
// A `.font.json` resource names a font file that is looked up at run time:
//   { "file": "Lato-Bold.ttf", "search": ["/usr/share/fonts/truetype/lato"] }
// (no font is kept in the resource store; the system's font package provides it).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Resources;
}

namespace engine::ui {

struct Glyph {
    float advance = 0;      // pen advance, bake pixels
    Vec2 quadOffset{0.0f};  // bottom-left of the quad from the pen on the baseline, bake pixels
    Vec2 quadSize{0.0f};    // quad size including the distance padding, bake pixels
    float inkLeft = 0;      // visible left edge from the pen, bake pixels
    float inkRight = 0;     // visible right edge from the pen, bake pixels
    Vec4 uv{0.0f};          // u0, v0, u1, v1 in the atlas (v up)
    bool visible = false;   // false for spaces and other blanks
};

struct FontOptions {
    float bakeSize = 48;  // pixels per em of the atlas
    int padding = 8;      // distance range around each glyph, bake pixels
};

class Font {
public:
    // Throws AssetError (naming `where`) when the bytes are not a usable TrueType font.
    static std::shared_ptr<Font> FromBytes(std::string bytes, const std::string& where,
                                           FontOptions options = {});
    static std::shared_ptr<Font> FromFile(const std::filesystem::path& file, FontOptions options = {});
    // The first file named `fileName` in `folders` (then the system font folders), or empty.
    static std::filesystem::path FindSystemFont(const std::string& fileName,
                                                const std::vector<std::string>& folders = {});
    // The game's default face (Lato Bold from the system font package), loaded once.
    // Throws AssetError naming what to install when it is missing.
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    float BakeSize() const { return options_.bakeSize; }
    float Padding() const { return float(options_.padding); }

    // Vertical metrics at a font size (pixels): ascent above the baseline (positive),
    // descent below it (negative), and the distance from one baseline to the next.
    float Ascent(float size) const { return ascent_ * size; }
    float Descent(float size) const { return descent_ * size; }
    float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size; }

    bool HasGlyph(char32_t codepoint) const;
    // The glyph, baked on first use; a codepoint the font lacks shows as '?'.
    const Glyph& GetGlyph(char32_t codepoint) const;
    // Kerning between two codepoints at a font size, pixels (usually negative or 0).
    float Kerning(char32_t left, char32_t right, float size) const;
    void Preload(std::u32string_view codepoints) const;

    // The distance atlas: one byte a pixel, bottom row first, 128 on the glyph edge,
    // 255 at `padding` bake pixels inside. Its version changes whenever it changes.
    int AtlasWidth() const { return atlasW_; }
    int AtlasHeight() const { return atlasH_; }
    const std::vector<uint8_t>& AtlasPixels() const { return atlas_; }
    uint64_t AtlasVersion() const { return atlasVersion_; }
    size_t BakedGlyphCount() const { return glyphs_.size(); }

private:
    Font() = default;
    const Glyph& Bake(char32_t codepoint) const;
    void Place(int w, int h, int& x, int& y) const;
    int GlyphIndex(char32_t codepoint) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    FontOptions options_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // per pixel of font size
    float scale_ = 0;                               // font units to bake pixels

    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable std::vector<uint8_t> atlas_;
    mutable int atlasW_ = 0, atlasH_ = 0;
    mutable int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    mutable uint64_t atlasVersion_ = 1;
};

// Loads a `.font.json` resource (see above).
std::shared_ptr<Font> LoadFontFile(Resources& resources, const std::string& path,
                                   const std::filesystem::path& file);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace engine::ui
