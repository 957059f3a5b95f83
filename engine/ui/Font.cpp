/*
 * Loads TrueType fonts and bakes their glyphs, on first use, into one growing atlas of signed
 * distances. A font file or a JSON font record ends up in FromBytes, which reads the metrics and
 * preloads ASCII. GetGlyph then serves from the cache or calls Bake, which rasterizes the glyph,
 * turns coverage into distances, gets a spot from Place and writes the pixels. The const methods
 * share and change the cache, the atlas and the shelf position. UTF-8 conversion for text sits at
 * the end.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"
#include "engine/core/Format.h"

// TrueType parsing and glyph distance fields live in this file only (static).
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::ui {

namespace {

constexpr int ATLAS_WIDTH = 1024;
constexpr int MAX_ATLAS_HEIGHT = 4096;
// Coverage samples per output pixel along each axis, so 2 means four samples to a pixel.
constexpr int OVERSAMPLE = 2;
constexpr const char* DEFAULT_FONT_FILE = "Lato-Bold.ttf";

const std::vector<std::string>& SystemFontFolders() {
    // Searched in this order, and only directly inside each folder: subfolders are not entered,
    // which is why one of them is listed itself.
    static const std::vector<std::string> folders = {"/usr/share/fonts/truetype/lato",
                                                     "/usr/share/fonts/truetype", "/usr/share/fonts",
                                                     "/usr/local/share/fonts", "/system/fonts"};
    return folders;
}

// A file that cannot be opened gives an empty string, which FromBytes then rejects as not being a
// font.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Squared Euclidean distance transform of one row or column (lower envelope of
// parabolas, linear time). `f` holds 0 at seeds and BIG elsewhere.
constexpr float BIG = 1e20f;

// Works on `n` values lying `stride` apart and overwrites them. `v` lists the samples whose
// parabolas form the envelope, and z[k] to z[k + 1] is the range where v[k] is the lowest. `f` and
// `v` need n entries, `z` needs n + 1, and n must be at least 1.
void DistanceTransform1D(float* data, int n, int stride, std::vector<float>& f, std::vector<int>& v,
                         std::vector<float>& z) {
    // Copied out first, because the last loop writes results into `data` while it still needs the
    // input values.
    for (int q = 0; q < n; ++q) f[size_t(q)] = data[size_t(q) * size_t(stride)];
    int k = 0;
    v[0] = 0;
    z[0] = -BIG;
    z[1] = BIG;
    for (int q = 1; q < n; ++q) {
        float fq = f[size_t(q)] + float(q) * float(q);
        float s = 0;
        while (true) {
            int r = v[size_t(k)];
            // Where the parabolas of q and r cross. Two seeds at 0 and 2 give (4 - 0) / 4 = 1, the
            // point midway between them.
            s = (fq - (f[size_t(r)] + float(r) * float(r))) / float(2 * q - 2 * r);
            // If the crossing lies at or before the start of parabola k, the new one hides k
            // entirely, so k is dropped and the one before it is tried.
            if (s > z[size_t(k)] || k == 0) break;
            --k;
        }
        if (s <= z[size_t(k)]) {
            // k == 0 and the new parabola hides the first one everywhere.
            v[0] = q;
            z[0] = -BIG;
            z[1] = BIG;
            continue;
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = BIG;
    }
    // Both q and the ranges in z ascend, so k only moves forward and this pass stays linear.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < float(q)) ++k;
        int r = v[size_t(k)];
        float dq = float(q - r);
        data[size_t(q) * size_t(stride)] = dq * dq + f[size_t(r)];
    }
}

// Replaces a grid of 0 at seeds and BIG elsewhere by squared distances to the nearest seed. The
// column pass leaves squared vertical distances, and the row pass adds the horizontal part. A seed
// at row 2 of a four-row column gives 4, 1, 0, 1 after the first pass.
void DistanceTransform2D(std::vector<float>& grid, int w, int h) {
    // Columns first: on a seed/non-seed grid the squared distance along a column is
    // the distance to the nearest seed above or below, found by two sweeps.
    std::vector<float> up(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) up[size_t(x)] = BIG;
    for (int y = 0; y < h; ++y) {
        float* row = &grid[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            float& u = up[size_t(x)];
            u = row[x] == 0.0f ? 0.0f : (u >= BIG ? BIG : u + 1.0f);
            row[x] = u;
        }
    }
    for (int x = 0; x < w; ++x) up[size_t(x)] = BIG;
    for (int y = h - 1; y >= 0; --y) {
        float* row = &grid[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            float& u = up[size_t(x)];
            // Testing for 0 still finds the seeds, as the first sweep left at least 1 in all other
            // cells.
            u = row[x] == 0.0f ? 0.0f : (u >= BIG ? BIG : u + 1.0f);
            float d = std::min(row[x], u);
            // BIG is kept as it is: its square overflows a float to infinity, and the differences
            // taken in the row pass would then give NaN.
            row[x] = d >= BIG ? BIG : d * d;
        }
    }
    std::vector<float> f(static_cast<size_t>(w)), z(static_cast<size_t>(w) + 1);
    std::vector<int> v(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) DistanceTransform1D(&grid[size_t(y) * size_t(w)], w, 1, f, v, z);
}

// A signed distance field from a coverage bitmap drawn at `over` times the output
// resolution (positive inside), in output pixels, `w` x `h` output pixels. One
// transform serves both sides: the seeds are the inside samples that touch an
// outside one, and the edge runs half a sample beyond them.
std::vector<float> DistanceFromCoverage(const std::vector<uint8_t>& cov, int cw, int ch, int over, int w,
                                        int h) {
    // Samples beyond the bitmap count as outside, so ink touching the border still gets an edge
    // there.
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < cw && y < ch && cov[size_t(y) * size_t(cw) + size_t(x)] >= 128;
    };
    std::vector<float> grid(cov.size(), BIG);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
                grid[size_t(y) * size_t(cw) + size_t(x)] = 0.0f;
    DistanceTransform2D(grid, cw, ch);
    std::vector<float> out(size_t(w) * size_t(h));
    // Two factors of `over` average the samples of a pixel, and the third turns oversampled units
    // into output pixels. With over = 2, four samples at distance 2 sum to 8, and 8 / 8 is 1
    // pixel.
    const float norm = 1.0f / float(over * over * over);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int sy = 0; sy < over; ++sy) {
                for (int sx = 0; sx < over; ++sx) {
                    int px = x * over + sx, py = y * over + sy;
                    float d = std::sqrt(grid[size_t(py) * size_t(cw) + size_t(px)]);
                    // A seed has d = 0 and counts as +0.5, its outside neighbour has d = 1 and
                    // counts as -0.5, so zero falls midway between them.
                    sum += in(px, py) ? d + 0.5f : 0.5f - d;
                }
            }
            out[size_t(y) * size_t(w) + size_t(x)] = sum * norm;
        }
    }
    return out;
}

// The JSON form of a font: a file name, extra folders to search before the system ones, and the
// bake options, whose ranges FromBytes checks.
struct FontRecord {
    std::string file;
    std::vector<std::string> search;
    float bakeSize = 48;
    int padding = 8;
    static void Reflect(Fields<FontRecord>& f) {
        f.Add("file", &FontRecord::file)
            .Add("search", &FontRecord::search)
            .Add("bakeSize", &FontRecord::bakeSize)
            .Add("padding", &FontRecord::padding);
    }
};

}  // namespace

// `info` points into `bytes`, so the bytes must stay unchanged and in place for as long as the
// font is used.
struct Font::Impl {
    std::string bytes;
    stbtt_fontinfo info{};
};

// Defined here, where Impl is a complete type that its owning pointer can delete.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string bytes, const std::string& where, FontOptions options) {
    if (options.bakeSize < 8 || options.bakeSize > 256)
        throw AssetError(where + ": bakeSize must be 8 to 256");
    if (options.padding < 1 || options.padding > 32) throw AssetError(where + ": padding must be 1 to 32");
    std::shared_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    f->impl_->bytes = std::move(bytes);
    f->name_ = where;
    f->options_ = options;
    const auto* data = reinterpret_cast<const unsigned char*>(f->impl_->bytes.data());
    // Data shorter than the 12-byte header of a font file is refused before the parser reads it.
    int offset = f->impl_->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, data, offset))
        throw AssetError(where + ": not a TrueType font");
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->impl_->info, &ascent, &descent, &gap);
    // Sizes are pixels per em, as text sizes are usually meant.
    float perEm = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.0f);
    // These three are for an em of one pixel, to be multiplied by the text size, while scale_
    // converts font units to pixels at the bake size.
    f->ascent_ = float(ascent) * perEm;
    f->descent_ = float(descent) * perEm;
    f->lineGap_ = float(gap) * perEm;
    f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, options.bakeSize);
    f->atlasW_ = ATLAS_WIDTH;
    f->atlasH_ = 256;
    f->atlas_.assign(size_t(f->atlasW_) * size_t(f->atlasH_), 0);
    std::u32string ascii;
    // Printable ASCII, 32 to 126. This also bakes '?', which GetGlyph falls back to.
    for (char32_t c = 32; c < 127; ++c) ascii.push_back(c);
    f->Preload(ascii);
    return f;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file, FontOptions options) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw AssetError("no font file " + file.string());
    return FromBytes(ReadAll(file), file.string(), options);
}

// The caller's folders take precedence over the system ones. The path is empty when no folder
// holds the file; unreadable folders count as not holding it, since errors go to `ec`.
std::filesystem::path Font::FindSystemFont(const std::string& fileName,
                                           const std::vector<std::string>& folders) {
    std::error_code ec;
    auto look = [&](const std::vector<std::string>& list) -> std::filesystem::path {
        for (const auto& dir : list) {
            std::filesystem::path p = std::filesystem::path(dir) / fileName;
            if (std::filesystem::is_regular_file(p, ec)) return p;
        }
        return {};
    };
    if (auto p = look(folders); !p.empty()) return p;
    return look(SystemFontFolders());
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    // Loaded once and kept for the rest of the run. After a failure `font` is still null, so the
    // next call searches again.
    if (!font) {
        auto file = FindSystemFont(DEFAULT_FONT_FILE);
        if (file.empty())
            throw AssetError(
                std::string("the interface font ") + DEFAULT_FONT_FILE +
                " was not found in the system font folders (install the Debian package fonts-lato)");
        font = FromFile(file);
    }
    return font;
}

int Font::GlyphIndex(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl_->info, int(codepoint));
}

bool Font::HasGlyph(char32_t codepoint) const {
    // Index 0 is the font's "missing glyph" entry.
    return GlyphIndex(codepoint) != 0;
}

const Glyph& Font::GetGlyph(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    // A missing character shows as '?' and is not cached under its own code. Excluding '?' itself
    // stops endless recursion in a font without one; spaces and control characters are baked as
    // they are.
    if (codepoint != U'?' && GlyphIndex(codepoint) == 0 && codepoint > 32) return GetGlyph(U'?');
    return Bake(codepoint);
}

void Font::Preload(std::u32string_view codepoints) const {
    for (char32_t c : codepoints) (void)GetGlyph(c);
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    int a = GlyphIndex(left), b = GlyphIndex(right);
    if (!a || !b) return 0;
    int k = stbtt_GetGlyphKernAdvance(&impl_->info, a, b);
    // scale_ gives pixels at the bake size, and the ratio brings them to the text size: at
    // bakeSize 48 and size 24 the kerning is halved.
    return float(k) * scale_ * (size / options_.bakeSize);
}

// Finds room for a w x h box by filling shelves from left to right and stacking them upwards. A
// box 100 wide at shelfX_ = 950 would end at 1050, past 1024, so it opens a new shelf above the
// tallest box of the current one.
void Font::Place(int w, int h, int& x, int& y) const {
    if (shelfX_ + w > atlasW_) {
        shelfX_ = 0;
        shelfY_ += shelfH_;
        shelfH_ = 0;
    }
    while (shelfY_ + h > atlasH_) {
        // The height doubles from 256 up to 4096 at most; beyond that the caller gets an error.
        if (atlasH_ * 2 > MAX_ATLAS_HEIGHT) throw AssetError(name_ + ": the glyph atlas is full");
        // Rows are bottom first, so growing upwards keeps every glyph where it is.
        atlasH_ *= 2;
        atlas_.resize(size_t(atlasW_) * size_t(atlasH_), 0);
        // Texture coordinates are fractions of the height, so doubling it halves them: row 128 of
        // 256 was 0.5 and is 0.25 of 512. Copies of `uv` taken before a growth no longer match.
        for (auto& [cp, g] : glyphs_) {
            g.uv.y *= 0.5f;
            g.uv.w *= 0.5f;
        }
    }
    x = shelfX_;
    y = shelfY_;
    // The extra pixel, here and in the height, keeps neighbouring glyphs apart.
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h + 1);
}

const Glyph& Font::Bake(char32_t codepoint) const {
    Glyph g;
    int index = GlyphIndex(codepoint);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    // Advance, ink bounds and quad measures are in pixels at the bake size, not at the size of the
    // text drawn.
    g.advance = float(adv) * scale_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, scale_, scale_, &x0, &y0, &x1, &y1);
    g.inkLeft = float(x0);
    g.inkRight = float(x1);
    // A glyph without ink, such as a space, takes no atlas room but is cached below for its
    // advance.
    if (x1 > x0 && y1 > y0 && !stbtt_IsGlyphEmpty(&impl_->info, index)) {
        // Coverage at OVERSAMPLE times the bake size, then an exact distance transform:
        // much faster than solving the outline curves per pixel, and as sharp.
        const int pad = options_.padding;
        // The padding on each side leaves room for the distances that fall off outside the ink.
        int w = (x1 - x0) + 2 * pad, h = (y1 - y0) + 2 * pad;
        int cw = w * OVERSAMPLE, ch = h * OVERSAMPLE;
        std::vector<uint8_t> cov(size_t(cw) * size_t(ch), 0);
        float s = scale_ * float(OVERSAMPLE);
        // Top left of the oversampled box, in oversampled pixels from the glyph origin.
        float ox = float(x0 - pad) * float(OVERSAMPLE), oy = float(y0 - pad) * float(OVERSAMPLE);
        int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        stbtt_GetGlyphBitmapBox(&impl_->info, index, s, s, &bx0, &by0, &bx1, &by1);
        // Where the ink starts inside the padded box. With x0 = 3 and pad = 8, ox is -10, so ink
        // starting at oversampled column 6 goes to column 16.
        int dx = bx0 - int(ox), dy = by0 - int(oy);
        // Clipped to the box, because the bitmap is written straight into `cov`, with cw as its
        // row length.
        int bw = std::min(bx1 - bx0, cw - dx), bh = std::min(by1 - by0, ch - dy);
        if (dx >= 0 && dy >= 0 && bw > 0 && bh > 0)
            stbtt_MakeGlyphBitmap(&impl_->info, &cov[size_t(dy) * size_t(cw) + size_t(dx)], bw, bh, cw, s, s,
                                  index);
        std::vector<float> dist = DistanceFromCoverage(cov, cw, ch, OVERSAMPLE, w, h);
        int ax = 0, ay = 0;
        // Must come before any pointer into atlas_ is taken, since growing the atlas may move its
        // storage.
        Place(w, h, ax, ay);
        // Puts the edge at 128 and `pad` pixels inside it at 255. With pad = 8, k is 15.875, so 4
        // pixels outside gives 64.5, stored as 64.
        const float k = 127.0f / float(pad);
        // Coverage rows run top first; the atlas keeps the bottom row first.
        for (int row = 0; row < h; ++row) {
            uint8_t* dst = &atlas_[size_t(ay + (h - 1 - row)) * size_t(atlasW_) + size_t(ax)];
            const float* src = &dist[size_t(row) * size_t(w)];
            for (int x = 0; x < w; ++x) dst[x] = uint8_t(std::clamp(128.0f + src[x] * k, 0.0f, 255.0f));
        }
        g.visible = true;
        g.quadSize = Vec2(float(w), float(h));
        // y0 is the top of the ink below the baseline (y down).
        g.quadOffset = Vec2(float(x0 - pad), -float(y0 - pad + h));
        g.uv = Vec4(float(ax) / float(atlasW_), float(ay) / float(atlasH_), float(ax + w) / float(atlasW_),
                    float(ay + h) / float(atlasH_));
        // Goes up with each glyph drawn, and so also covers every growth of the atlas in Place.
        ++atlasVersion_;
    }
    return glyphs_[codepoint] = g;
}

// Reads a JSON font record and loads the font it names. The code relies on ctx.Fail to throw: the
// steps after each check assume it passed, and the catch block returns nothing.
std::shared_ptr<Font> LoadFontFile(Resources& resources, const std::string&,
                                   const std::filesystem::path& file) {
    LoadContext ctx;
    ctx.file = resources.DisplayName(file);
    ctx.resources = &resources;
    std::shared_ptr<const void> keep;
    JsonView j = ParseJsonFile(resources, file, keep);
    if (!j.IsObject()) ctx.Fail("a font is a JSON object");
    FontRecord rec;
    ReadRecord(rec, j, ctx, "font");
    if (rec.file.empty()) ctx.Fail("a font needs a \"file\"");
    auto found = Font::FindSystemFont(rec.file, rec.search);
    if (found.empty()) {
        LoadContext::Scope at(ctx, "file");
        ctx.Fail("font file " + rec.file +
                 " not found in the system font folders (is its font package installed?)");
    }
    try {
        return Font::FromFile(found, FontOptions{rec.bakeSize, rec.padding});
    } catch (const AssetError& e) {
        ctx.Fail(e.what());
    }
}

// Decodes leniently: a byte that starts no complete sequence becomes U+FFFD and decoding resumes
// at the very next byte, so bad input never stops it or reads past the end.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t n = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        }
        // n stays 0 for a stray continuation byte or an invalid lead byte; a sequence cut off by
        // the end of the text fails too.
        bool ok = n > 0 && i + n < s.size();
        for (size_t k = 1; ok && k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            // Each continuation byte adds six bits. E2 82 AC starts with cp = 2, becomes 0x82,
            // then 0x20AC, the euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// Appends the shortest encoding for the code point's range, leaving what `out` already holds. For
// example 0xE9 takes two bytes: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace engine::ui
