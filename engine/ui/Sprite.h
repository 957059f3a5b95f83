#pragma once
// A picture for the interface: a PNG, or a procedural drawing described in a
// `.sprite.json` file (rounded rectangles, circles, rings, stars, polygons, lines,
// stripes; fills, gradients and strokes) rasterised with anti-aliasing: checked at load,
// drawn when its pixels are first needed.
//
//   { "size": [128, 128], "border": [40, 40, 40, 40],
//     "shapes": [ { "shape": "Rect", "radius": 36, "fill": "#FFFFFF",
//                   "stroke": "#00000080", "strokeWidth": 6 } ] }
//   { "png": "Flag.png", "border": [0, 0, 0, 0] }
//
// Shape coordinates are pixels of the sprite, origin at the bottom left, y up.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Resources;
}

namespace engine::ui {

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    // Straight (not premultiplied) RGBA, 4 bytes a pixel, bottom row first. A procedural
    // sprite draws them on the first call (only drawing and pixel reads need them).
    const std::vector<uint8_t>& Pixels() const;
    void SetPixels(std::vector<uint8_t> pixels);
    // Pixels to draw when first asked for (width x height, as SetPixels takes them).
    void SetPixelSource(std::function<std::vector<uint8_t>()> source);
    // Nine-slice borders in pixels: left, bottom, right, top. Zero: no slicing.
    Vec4 border{0.0f};
    // Sprite pixels per canvas unit: a 128-pixel sprite at 2 is 64 units wide natively.
    float pixelsPerUnit = 1.0f;

    Vec2 NativeSize() const { return Vec2(float(width), float(height)) / pixelsPerUnit; }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // The pixel at (x, y) from the bottom left, as 0-255 values.
    glm::u8vec4 Pixel(int x, int y) const;

private:
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::vector<uint8_t>()> source_;
};

// Decodes a PNG file's bytes; `where` names it in errors (AssetError).
std::shared_ptr<Sprite> DecodePng(const std::string& bytes, const std::string& where);
// Loads a `.sprite.json` file (procedural or PNG). Errors name the file and JSON path.
std::shared_ptr<Sprite> LoadSpriteFile(Resources& resources, const std::string& path,
                                       const std::filesystem::path& file);

}  // namespace engine::ui

namespace engine {
template <class T>
struct ResourceKind;
template <>
struct ResourceKind<ui::Sprite> {
    static constexpr const char* suffix = ".sprite.json";
    static std::shared_ptr<ui::Sprite> Load(Resources& r, const std::string& path,
                                            const std::filesystem::path& file) {
        return ui::LoadSpriteFile(r, path, file);
    }
};
}  // namespace engine
