/*
 * Packs sprites into shared pages, row by row on shelves, and remembers where each one went.
 * RegionOf looks a sprite up or has Place find room for it, then copies its pixels in with
 * premultiplied alpha and widens its edges. Place may double a page's height, which rescales the
 * stored regions of that page. The constructor puts a white block on page 0 first, so plain
 * colours can be drawn from the same texture as pictures.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>

#include "engine/ui/Sprite.h"

namespace engine::ui {

namespace {
// Neighbours end up 4 pixels apart, and each repeats its edge 2 pixels into that gap, so together
// they fill it exactly.
constexpr int PADDING = 4;
constexpr int EXTRUDE = PADDING / 2;
constexpr int FIRST_HEIGHT = 256;
constexpr int WHITE_SIZE = 4;
}  // namespace

UiAtlas::UiAtlas() {
    Page p;
    p.width = PAGE_WIDTH;
    p.height = FIRST_HEIGHT;
    p.pixels.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    pages_.push_back(std::move(p));
    int x = 0, y = 0;
    Place(pages_[0], WHITE_SIZE, WHITE_SIZE, x, y, true);
    for (int j = 0; j < WHITE_SIZE; ++j)
        for (int i = 0; i < WHITE_SIZE; ++i)
            std::fill_n(&pages_[0].pixels[(size_t(y + j) * size_t(PAGE_WIDTH) + size_t(x + i)) * 4], 4,
                        uint8_t(255));
    // Sample the middle of the white block so filtering never reaches its edge.
    const float w = float(PAGE_WIDTH), h = float(FIRST_HEIGHT);
    white_.page = 0;
    // The block lands at (4, 4), so u runs from 5.5 / 2048 to 6.5 / 2048.
    white_.uv =
        Vec4((float(x) + 1.5f) / w, (float(y) + 1.5f) / h, (float(x) + 2.5f) / w, (float(y) + 2.5f) / h);
}

// Finds room for w x h pixels and returns the picture's own corner in x and y, past the padding.
// `page` must be an element of pages_, since its index is worked out from its address. A full
// shelf is closed for good: the next one starts above its tallest picture.
bool UiAtlas::Place(Page& page, int w, int h, int& x, int& y, bool canGrow) {
    if (w + 2 * PADDING > page.width) return false;
    if (page.shelfX + w + 2 * PADDING > page.width) {
        page.shelfX = 0;
        page.shelfY += page.shelfH;
        page.shelfH = 0;
    }
    while (page.shelfY + h + 2 * PADDING > page.height) {
        if (!canGrow || page.height * 2 > MAX_PAGE_HEIGHT) return false;
        // Rows are bottom first: growing upwards keeps every picture where it is.
        int pageIndex = int(&page - pages_.data());
        page.height *= 2;
        page.pixels.resize(size_t(page.width) * size_t(page.height) * 4, 0);
        // Regions hold v as a share of the page height, so doubling the height halves v while the
        // pixel row stays the same: row 64 of 256 is 0.25, and of 512 it is 0.125. u is unaffected
        // because the width never changes.
        for (auto& [s, r] : regions_) {
            if (r.page != pageIndex) continue;
            r.uv.y *= 0.5f;
            r.uv.w *= 0.5f;
        }
        if (pageIndex == white_.page) {
            white_.uv.y *= 0.5f;
            white_.uv.w *= 0.5f;
        }
    }
    x = page.shelfX + PADDING;
    y = page.shelfY + PADDING;
    page.shelfX += w + PADDING;
    page.shelfH = std::max(page.shelfH, h + PADDING);
    ++page.version;
    return true;
}

const UiAtlas::Region& UiAtlas::RegionOf(const std::shared_ptr<const Sprite>& sprite) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) return white_;
    // A sprite is copied once, so pixels set on it after this do not reach the atlas.
    auto it = regions_.find(sprite.get());
    if (it != regions_.end()) return it->second;
    const int w = sprite->width, h = sprite->height;
    int pageIndex = -1, x = 0, y = 0;
    for (size_t i = 0; i < pages_.size() && pageIndex < 0; ++i)
        if (Place(pages_[i], w, h, x, y, true)) pageIndex = int(i);
    if (pageIndex < 0) {
        Page p;
        // Reached when no page could take the sprite, even by growing. The new page is made large
        // enough for it, beyond the usual limits if need be: a 3000 x 100 sprite gets a page of
        // 3008 x 256.
        p.width = std::max(PAGE_WIDTH, w + 2 * PADDING);
        p.height = FIRST_HEIGHT;
        while (p.height < h + 2 * PADDING) p.height *= 2;
        p.pixels.assign(size_t(p.width) * size_t(p.height) * 4, 0);
        pages_.push_back(std::move(p));
        pageIndex = int(pages_.size() - 1);
        Place(pages_.back(), w, h, x, y, true);
    }
    Page& page = pages_[size_t(pageIndex)];
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const uint8_t* s = &sprite->Pixels()[(size_t(j) * size_t(w) + size_t(i)) * 4];
            uint8_t* d = &page.pixels[(size_t(y + j) * size_t(page.width) + size_t(x + i)) * 4];
            const unsigned a = s[3];
            // Adding 127 rounds to the nearest value: 255 at alpha 128 gives 32767 / 255 = 128.
            d[0] = uint8_t((s[0] * a + 127) / 255);
            d[1] = uint8_t((s[1] * a + 127) / 255);
            d[2] = uint8_t((s[2] * a + 127) / 255);
            d[3] = uint8_t(a);
        }
    }
    // Repeat the edge pixels into the gap around the picture, so that filtering at its
    // edge never mixes in the empty atlas (a stretched backdrop keeps a clean border).
    auto texel = [&](int px, int py) {
        return &page.pixels[(size_t(py) * size_t(page.width) + size_t(px)) * 4];
    };
    for (int e = 1; e <= EXTRUDE; ++e) {
        for (int j = 0; j < h; ++j) {
            std::copy_n(texel(x, y + j), 4, texel(x - e, y + j));
            std::copy_n(texel(x + w - 1, y + j), 4, texel(x + w - 1 + e, y + j));
        }
    }
    // Runs after the side columns are filled and covers them too, which is what fills the corners.
    for (int e = 1; e <= EXTRUDE; ++e) {
        for (int i = -EXTRUDE; i < w + EXTRUDE; ++i) {
            std::copy_n(texel(x + i, y), 4, texel(x + i, y - e));
            std::copy_n(texel(x + i, y + h - 1), 4, texel(x + i, y + h - 1 + e));
        }
    }
    keep_.push_back(sprite);
    const float pw = float(page.width), ph = float(page.height);
    Region r{pageIndex, Vec4(float(x) / pw, float(y) / ph, float(x + w) / pw, float(y + h) / ph)};
    return regions_[sprite.get()] = r;
}

}  // namespace engine::ui
