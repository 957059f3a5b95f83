/*
 * Parses a TrueType file into em-unit glyph metrics, packs the glyphs into an atlas, and lays out
 * text over those metrics. Loading measures and places glyph boxes only; the costly distance
 * fields wait for the first call to Atlas, which repeats the same box computation and fills the
 * rectangles already packed. The parsed file stays alive behind impl_, since baking and kerning
 * both read it later. Layout works from metrics and kerning alone, so measuring text never
 * triggers a bake. Atlas and Kerning fill caches from const methods without a lock, so calls on
 * one font must not overlap between threads.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include <stb_truetype.h>

#include "engine/assets/Resources.h"

namespace engine {

namespace {
// The width is fixed; FromTrueType lets the height grow with however many shelves the glyphs need.
constexpr int ATLAS_WIDTH = 512;
constexpr int PADDING = 5;          // pixels of distance band around each glyph
constexpr size_t BAKE_THREADS = 4;  // the most threads that share an atlas's baking

// stbtt_fontinfo keeps a raw pointer into the file's bytes, so the two live and die together. The
// bytes must not be changed or moved once the font is initialised.
struct FontHolder {
    std::string bytes;
    stbtt_fontinfo info{};
};
// Squared distance transform of one row or column (Felzenszwalb and Huttenlocher):
// d[q] = min over p of (q - p)^2 + f[p].
void Edt1d(const float* f, float* d, int n, int* v, float* z) {
    // Builds the lower envelope of the parabolas rooted at each p. v[0..k] holds the roots that
    // are lowest somewhere, and root v[i] wins between z[i] and z[i + 1], which is why z needs n +
    // 1 entries.
    int k = 0;
    v[0] = 0;
    z[0] = -1e20f;
    z[1] = 1e20f;
    for (int q = 1; q < n; ++q) {
        // Where the parabola at q crosses the last one kept. With f = {4, 0} and q = 1 this is ((0
        // + 1) - (4 + 0)) / 2 = -1.5, so root 1 wins from -1.5 on and d[0] becomes 1 + 0 = 1
        // rather than 4.
        float s = ((f[q] + float(q * q)) - (f[v[k]] + float(v[k] * v[k]))) / float(2 * q - 2 * v[k]);
        // A crossing at or before the start of the last root's range means that root is nowhere
        // lowest, so it is dropped and the one before is tried. z[0] = -1e20 lies below any
        // crossing these grids give, which stops k from going under 0.
        while (s <= z[k]) {
            --k;
            s = ((f[q] + float(q * q)) - (f[v[k]] + float(v[k] * v[k]))) / float(2 * q - 2 * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e20f;
    }
    // q only grows, so k only moves forward and the pass stays linear; the 1e20 after the last
    // root ends the search.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < float(q)) ++k;
        float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// In place: grid holds 0 at seed pixels and a large value elsewhere; becomes squared distances.
void Edt2d(std::vector<float>& grid, int w, int h) {
    // Squared distance splits by axis: the column pass gives each pixel its vertical distance, and
    // the row pass adds the horizontal part to it. The scratch buffers fit the longer side and
    // serve both passes.
    const size_t n = size_t(std::max(w, h));
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[size_t(y)] = grid[size_t(y * w + x)];
        Edt1d(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[size_t(y * w + x)] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        // Rows are contiguous, so the grid itself is the input. The result still goes through d,
        // because Edt1d reads f at earlier roots while it writes.
        Edt1d(&grid[size_t(y * w)], d.data(), w, v.data(), z.data());
        std::copy_n(d.data(), w, &grid[size_t(y * w)]);
    }
}

// Where a glyph's distance field lies, in pixels of the twice-sized raster it is
// measured in: its box with the distance band, on even coordinates so that 2 x 2 blocks
// line up with whole pixels of the final glyph. False for a glyph without ink.
struct SdfBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the glyph's own box (twice-sized raster)
    int ox = 0, oy = 0, w2 = 0, h2 = 0;  // the field's origin and size (twice-sized raster)
};
bool GlyphSdfBox(const stbtt_fontinfo& info, int glyph, float scale, SdfBox& b) {
    const float s2 = scale * 2.0f;
    stbtt_GetGlyphBitmapBox(&info, glyph, s2, s2, &b.x0, &b.y0, &b.x1, &b.y1);
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
    const int pad2 = PADDING * 2;
    // Rounds down to an even coordinate, also below zero: x0 = 3 gives (3 - 10) / 2 = -3.5,
    // floored to -4, so ox = -8. Integer division would give -6 and cut into the band.
    b.ox = int(std::floor(float(b.x0 - pad2) / 2.0f)) * 2;
    b.oy = int(std::floor(float(b.y0 - pad2) / 2.0f)) * 2;
    // Rounds the size up to even, so the far band still fits: with ox = -8 and x1 = 20 the span is
    // 38 and w2 is 38; a span of 37 would give 38 too.
    b.w2 = ((b.x1 + pad2 - b.ox) + 1) / 2 * 2;
    b.h2 = ((b.y1 + pad2 - b.oy) + 1) / 2 * 2;
    return true;
}

// A glyph's signed distance field, top row first, (w2 / 2) x (h2 / 2) pixels: 128 on the
// outline, higher inside, PADDING pixels of distance from 128 to 0 or 255. Rasterised at
// twice the size and measured there, which is far quicker than measuring from the
// outline curves.
void GlyphSdf(const stbtt_fontinfo& info, int glyph, float scale, const SdfBox& b,
              std::vector<uint8_t>& out) {
    const float s2 = scale * 2.0f;
    const int w2 = b.w2, h2 = b.h2;
    std::vector<uint8_t> cover(size_t(w2) * size_t(h2), 0);
    // Draws straight into the larger raster: the pointer skips the band, and the stride of w2
    // keeps each row in its place.
    stbtt_MakeGlyphBitmap(&info, &cover[size_t((b.y0 - b.oy) * w2 + (b.x0 - b.ox))], b.x1 - b.x0, b.y1 - b.y0,
                          w2, s2, s2, glyph);
    // Stands for no seed here; it only has to exceed any squared distance within a glyph's raster.
    const float far = 1e10f;
    std::vector<float> toInside(cover.size()), toOutside(cover.size());
    for (size_t i = 0; i < cover.size(); ++i) {
        bool in = cover[i] >= 128;
        toInside[i] = in ? 0.0f : far;
        toOutside[i] = in ? far : 0.0f;
    }
    Edt2d(toInside, w2, h2);
    Edt2d(toOutside, w2, h2);
    const int w = w2 / 2, h = h2 / 2;
    out.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    size_t i = size_t((y * 2 + dy) * w2 + x * 2 + dx);
                    bool in = cover[i] >= 128;
                    // The outline runs half a pixel from the centres on either side of it.
                    sum += in ? std::sqrt(toOutside[i]) - 0.5f : -(std::sqrt(toInside[i]) - 0.5f);
                }
            // The mean of four samples, halved because they were measured at twice the final size.
            float inside = sum / 4.0f / 2.0f;  // final pixels, positive inside
            // At 5 pixels of padding each pixel is worth 25.6 steps: 2.5 pixels inside gives 192,
            // 5 outside gives 0, and 5 inside gives 256, clamped to 255.
            float v = 128.0f + inside * (128.0f / float(PADDING));
            out[size_t(y * w + x)] = uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
}

}  // namespace

// The caller must pass i below s.size(). Each call advances i by at least one byte, so a loop over
// bad text still ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    uint32_t c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The number of continuation bytes the lead byte promises; -1 for a byte that cannot lead,
    // such as a stray continuation byte.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. For C3
    // A9, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint32_t b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            // Stops on the offending byte instead of past it, so a valid character right after a
            // broken sequence is still read.
            i += size_t(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

std::shared_ptr<Font> Font::FromTrueType(std::string bytes, int pixelHeight) {
    auto holder = std::make_shared<FontHolder>();
    holder->bytes = std::move(bytes);
    // Taken only after the bytes have reached their final home in the holder, since the font info
    // keeps this pointer.
    const auto* data = reinterpret_cast<const unsigned char*>(holder->bytes.data());
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (holder->bytes.size() < 12 || offset < 0 || !stbtt_InitFont(&holder->info, data, offset))
        throw std::runtime_error("not a TrueType font");
    stbtt_fontinfo& info = holder->info;

    std::shared_ptr<Font> font(new Font());
    const float ph = float(pixelHeight);
    const float scale = stbtt_ScaleForPixelHeight(&info, ph);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The scale makes ascent minus descent equal pixelHeight, so dividing by ph leaves values free
    // of the baking size. With ascent 800, descent -200, gap 100 and 36 pixels, the scale is 0.036
    // and the results are 0.8, -0.2 and a line height of 1.1.
    font->ascent_ = float(ascent) * scale / ph;
    font->descent_ = float(descent) * scale / ph;
    font->lineHeight_ = float(ascent - descent + gap) * scale / ph;
    font->band_ = float(PADDING) / ph;
    font->kernScale_ = scale / ph;

    std::vector<PendingGlyph> pending;
    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) codepoints.push_back(c);
    codepoints.push_back(0x2026);  // ellipsis
    for (uint32_t cp : codepoints) {
        int gi = stbtt_FindGlyphIndex(&info, int(cp));
        // Glyph 0 is the font's missing-character shape. Such code points are left out so that
        // Find falls back, but '?' is kept regardless, because it is the fallback.
        if (gi == 0 && cp != '?') continue;
        Glyph g;
        g.codepoint = cp;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, gi, &adv, &lsb);
        g.advance = float(adv) * scale / ph;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A glyph without an outline, such as a space, keeps a zero ink box, which Layout uses to
        // leave it out of the bounds.
        if (stbtt_GetGlyphBox(&info, gi, &x0, &y0, &x1, &y1)) {
            g.inkMin = Vec2(float(x0), float(y0)) * scale / ph;
            g.inkMax = Vec2(float(x1), float(y1)) * scale / ph;
        }
        SdfBox box;
        // Only glyphs with ink take atlas space; the others keep empty quads but still get an
        // index and an advance.
        if (GlyphSdfBox(info, gi, scale, box)) {
            const int w = box.w2 / 2, h = box.h2 / 2, xoff = box.ox / 2, yoff = box.oy / 2;
            // Raster rows run downward and quads upward, so y is negated and top and bottom swap:
            // yoff = -30 with h = 40 spans -10 to 30 pixels about the baseline.
            g.quadMin = Vec2(float(xoff), -float(yoff + h)) / ph;
            g.quadMax = Vec2(float(xoff + w), -float(yoff)) / ph;
            // Records the index this glyph is about to get, so it must come before the push_back
            // below.
            pending.push_back({gi, font->glyphs_.size(), 0, 0, w, h});
        }
        font->index_[cp] = uint32_t(font->glyphs_.size());
        font->glyphs_.push_back(g);
    }
    if (font->glyphs_.empty()) throw std::runtime_error("the font has no usable glyphs");

    // Shelf packing, tallest first (ties in the order of the glyphs).
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingGlyph& a, const PendingGlyph& b) { return a.h > b.h; });
    // One empty pixel separates neighbours and borders the atlas. Three boxes 200 wide go to x = 1
    // and x = 202, then 403 + 200 + 1 passes 512 and the third starts a new shelf.
    int x = 1, y = 1, shelf = 0;
    for (PendingGlyph& b : pending) {
        if (x + b.w + 1 > ATLAS_WIDTH) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    const int height = y + shelf + 1;
    // Texture coordinates need the final height, so they wait until everything is placed. uvMin
    // matches quadMin, the bottom left corner.
    for (const PendingGlyph& b : pending) {
        Glyph& g = font->glyphs_[b.glyph];
        g.uvMin = Vec2(float(b.x) / float(ATLAS_WIDTH), float(b.y) / float(height));
        g.uvMax = Vec2(float(b.x + b.w) / float(ATLAS_WIDTH), float(b.y + b.h) / float(height));
    }
    // The distance fields are the costly part, and only drawing needs them: the atlas is
    // baked when first asked for (a headless run never draws text).
    font->pending_ = std::move(pending);
    font->atlasHeight_ = height;
    // Atlas must measure with this same scale, or its boxes would no longer match the packed
    // sizes.
    font->scale_ = scale;
    auto q = font->index_.find('?');
    font->fallback_ = q != font->index_.end() ? q->second : 0;
    font->impl_ = holder;
    return font;
}

const std::shared_ptr<const Texture>& Font::Atlas() const {
    if (atlas_) return atlas_;
    const auto& info = static_cast<const FontHolder*>(impl_.get())->info;
    std::vector<uint8_t> atlas(size_t(ATLAS_WIDTH) * size_t(atlasHeight_), 0);
    // Glyphs are measured independently into places of their own: a few threads share
    // them (every n-th glyph each), and the atlas is the same whichever thread drew what.
    auto bake = [&](size_t first, size_t step) {
        std::vector<uint8_t> px;
        for (size_t i = first; i < pending_.size(); i += step) {
            const PendingGlyph& b = pending_[i];
            SdfBox box;
            // Gives the same box as in FromTrueType, so px comes out exactly b.w by b.h. The
            // result needs no check: only glyphs with ink were queued.
            GlyphSdfBox(info, b.glyphIndex, scale_, box);
            GlyphSdf(info, b.glyphIndex, scale_, box, px);
            for (int row = 0; row < b.h; ++row) {
                // The atlas's first row is its bottom; glyph bitmaps come top row first.
                uint8_t* dst = &atlas[size_t(b.y + b.h - 1 - row) * ATLAS_WIDTH + size_t(b.x)];
                std::copy_n(&px[size_t(row) * size_t(b.w)], b.w, dst);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps the
    // calling thread at work.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, BAKE_THREADS);
    {
        // The jthreads join when this scope closes, so every helper is done before the pixels are
        // moved into the texture.
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t) helpers.emplace_back(bake, t, threads);
        bake(0, threads);
    }
    atlas_ = std::make_shared<Texture>(Texture::SingleChannel(ATLAS_WIDTH, atlasHeight_, std::move(atlas)));
    pending_.clear();
    pending_.shrink_to_fit();
    return atlas_;
}

const Glyph& Font::Find(uint32_t cp) const {
    auto it = index_.find(cp);
    // Layouts keep pointers to these glyphs, so the font must outlive any TextLayout made from it.
    return glyphs_[it != index_.end() ? it->second : fallback_];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    // Order matters in kerning, so left fills the high half and right the low half: A then V is
    // 0x4100000056, a different key from V then A.
    uint64_t key = (uint64_t(left) << 32) | right;
    if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
    float k = 0.0f;
    if (impl_) {
        auto* holder = static_cast<FontHolder*>(impl_.get());
        k = float(stbtt_GetCodepointKernAdvance(&holder->info, int(left), int(right))) * kernScale_;
    }
    // Zero results are stored too, so a pair without kerning is looked up in the font file only
    // once.
    kerning_[key] = k;
    return k;
}

TextLayout Font::Layout(std::string_view s, float size, TextAlign align, TextAnchor anchor,
                        float lineSpacing) const {
    TextLayout out;
    const float lh = lineHeight_ * size * lineSpacing;
    // Starts with one line, so empty text still counts as a line and the anchor arithmetic holds.
    std::vector<float> lineWidth(1, 0.0f);
    std::vector<size_t> lineStart(1, 0);
    float pen = 0.0f;
    uint32_t prev = 0;
    int line = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodepoint(s, i);
        // Dropped before the newline test, so a carriage return plus newline breaks the line once.
        if (cp == '\r') continue;
        if (cp == '\n') {
            lineWidth.back() = pen;
            lineWidth.push_back(0.0f);
            lineStart.push_back(out.glyphs.size());
            pen = 0.0f;
            // Zero means no left neighbour, so no kerning is applied across a line break.
            prev = 0;
            ++line;
            continue;
        }
        const Glyph& g = Find(cp);
        if (prev) pen += Kerning(prev, cp) * size;
        PlacedGlyph p;
        p.glyph = &g;
        p.line = line;
        Vec2 at(pen, -float(line) * lh);
        p.quadMin = at + g.quadMin * size;
        p.quadMax = at + g.quadMax * size;
        p.inkMin = at + g.inkMin * size;
        p.inkMax = at + g.inkMax * size;
        out.glyphs.push_back(p);
        pen += g.advance * size;
        prev = cp;
    }
    lineWidth.back() = pen;
    out.lineCount = line + 1;
    float shiftY = 0.0f;
    // At this point line is the index of the last line. At size 10 with ascent 0.8, descent -0.2
    // and line height 1.2, two lines give top = -8 and bottom = 12 + 2 = 14; Middle shifts by 3,
    // so the block runs from 11 to -11.
    const float top = -ascent_ * size, bottom = float(line) * lh - descent_ * size;
    switch (anchor) {
        case TextAnchor::Top:
            shiftY = top;
            break;
        case TextAnchor::Bottom:
            shiftY = bottom;
            break;
        case TextAnchor::Middle:
            shiftY = (top + bottom) * 0.5f;
            break;
        case TextAnchor::Baseline:
            break;
    }
    bool any = false;
    for (size_t li = 0; li < lineStart.size(); ++li) {
        size_t end = li + 1 < lineStart.size() ? lineStart[li + 1] : out.glyphs.size();
        float shiftX = align == TextAlign::Center  ? -lineWidth[li] * 0.5f
                       : align == TextAlign::Right ? -lineWidth[li]
                                                   : 0.0f;
        for (size_t k = lineStart[li]; k < end; ++k) {
            PlacedGlyph& p = out.glyphs[k];
            Vec2 d(shiftX, shiftY);
            p.quadMin += d;
            p.quadMax += d;
            p.inkMin += d;
            p.inkMax += d;
            if (p.glyph->inkMax.x <= p.glyph->inkMin.x) continue;  // spaces have no ink
            // The first inked glyph starts the box; merging with the initial zero box would
            // wrongly pull the origin in.
            out.boundsMin = any ? glm::min(out.boundsMin, p.inkMin) : p.inkMin;
            out.boundsMax = any ? glm::max(out.boundsMax, p.inkMax) : p.inkMax;
            any = true;
        }
    }
    return out;
}

std::shared_ptr<Font> ResourceKind<Font>::Load(Resources& r, const std::string& path,
                                               const std::filesystem::path& file) {
    JsonDocument doc(r, file, "a font must be a JSON object with a \"file\"");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    struct FontFile {
        std::string file, systemFile;
        int pixelHeight = 36;
        static void Reflect(Fields<FontFile>& f) {
            f.Add("file", &FontFile::file)
                .Add("systemFile", &FontFile::systemFile)
                .Add("pixelHeight", &FontFile::pixelHeight);
        }
    } fontFile;
    ReadRecord(fontFile, j, ctx, "font");
    if (fontFile.file.empty() && fontFile.systemFile.empty()) ctx.Fail("a font needs a \"file\" or a \"systemFile\"");
    if (fontFile.pixelHeight < 8 || fontFile.pixelHeight > 128) ctx.Fail("\"pixelHeight\" must be from 8 to 128");
    std::string folder = std::filesystem::path(path).parent_path().generic_string();
    // The font file is named relative to its resource: "ui/title.font.json" with "A.ttf" gives
    // "ui/A.ttf". A resource at the top level gets no leading slash.
    std::string local = folder.empty() ? fontFile.file : folder + "/" + fontFile.file;
    std::string bytes;
    // With an error code, a path that cannot be examined counts as absent instead of throwing, and
    // ends in the message below.
    std::error_code ec;
    if (!fontFile.file.empty() && r.FileExists(local)) {
        bytes = r.ReadFile(r.FileFor(local));
    } else if (!fontFile.systemFile.empty() && std::filesystem::is_regular_file(fontFile.systemFile, ec)) {
        bytes = r.ReadFile(fontFile.systemFile);
    } else {
        ctx.Fail("the font file '" + fontFile.file + "' is neither in the resource store nor at '" +
                 fontFile.systemFile + "' (install the font package)");
    }
    try {
        return Font::FromTrueType(std::move(bytes), fontFile.pixelHeight);
    } catch (const std::runtime_error& e) {
        // Turns a parse error into a failure reported through the load context. Nothing is
        // returned after this, so Fail must not return.
        ctx.Fail(e.what());
    }
}

}  // namespace engine
