#pragma once
// What the interface draws in a frame: vertices in world space (screen pixels for
// screen canvases), triangles, and commands that say which atlas page, font and
// material each run of triangles uses. Built on the CPU by UiSystem::BuildDrawList;
// a renderer only uploads and draws it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Font;
}

namespace engine::ui {

class Canvas;
struct Sprite;
struct UiMaterial;

struct UiVertex {
    Vec3 position{0.0f};
    Vec2 uv{0.0f};
    uint32_t color = 0xFFFFFFFFu;  // RGBA, 8 bits each, straight alpha (red in the low byte)
    uint32_t outline = 0;          // text outline colour, same packing
    Vec2 params{0.0f};             // x: 0 picture, 1 text; y: text outline width, ems
};

struct UiDrawCommand {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int spritePage = -1;                   // atlas page of the pictures, -1: none used
    const Font* font = nullptr;            // atlas of the texts, nullptr: none used
    const UiMaterial* material = nullptr;  // nullptr: the default material
    const Canvas* canvas = nullptr;
    bool worldSpace = false;  // drawn with the camera's view instead of the screen
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

// Pictures packed into a few large RGBA pages (premultiplied alpha), so that most of
// the interface draws from one texture. Pages grow as sprites are first drawn.
class UiAtlas {
public:
    struct Region {
        int page = 0;
        Vec4 uv{0.0f};  // u0, v0, u1, v1
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;  // RGBA premultiplied, bottom row first
        uint64_t version = 1;
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };

    UiAtlas();
    // The region of a sprite, packed on first use (nullptr: a plain white region).
    const Region& RegionOf(const std::shared_ptr<const Sprite>& sprite);
    const Region& White() const { return white_; }
    const std::vector<Page>& Pages() const { return pages_; }
    size_t SpriteCount() const { return regions_.size(); }

    static constexpr int PAGE_WIDTH = 2048;
    static constexpr int MAX_PAGE_HEIGHT = 2048;

private:
    bool Place(Page& page, int w, int h, int& x, int& y, bool canGrow);
    std::unordered_map<const Sprite*, Region> regions_;
    std::vector<std::shared_ptr<const Sprite>> keep_;  // so an address is never reused
    std::vector<Page> pages_;
    Region white_;
};

}  // namespace engine::ui
