/*
 * Builds sprites from PNG bytes or `.sprite.json` files and hands out their pixels. LoadSpriteFile
 * checks a record, then either decodes the picture it names through DecodePng, which stores the
 * pixels at once, or stores a function that draws the shapes. Pixels() runs that function when
 * first called, so readers such as Pixel() treat both kinds alike.
 */
#include "engine/ui/Sprite.h"

#include <cmath>
#include <cstring>

#include "engine/assets/Resources.h"
#include "engine/core/Format.h"
#include "engine/ui/detail/SpriteRaster.h"

// PNG decoding lives in this file only (static, so no other user of stb_image clashes).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace engine::ui {

// The first call keeps the source's result and drops the source; later calls only return the
// stored vector. If the source throws, it stays set and the next call tries again. The first call
// writes to mutable members, so it must not overlap another call on the same sprite.
const std::vector<uint8_t>& Sprite::Pixels() const {
    if (source_) {
        pixels_ = source_();
        source_ = nullptr;
    }
    return pixels_;
}

// Drops a pending source, or the next Pixels() would replace these pixels. The size is not
// compared with width and height: the caller must pass width * height * 4 bytes.
void Sprite::SetPixels(std::vector<uint8_t> pixels) {
    pixels_ = std::move(pixels);
    source_ = nullptr;
}

void Sprite::SetPixelSource(std::function<std::vector<uint8_t>()> source) {
    pixels_.clear();
    source_ = std::move(source);
}

// Outside the sprite this gives transparent black without running a pending source. In a sprite 4
// wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
glm::u8vec4 Sprite::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &Pixels()[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<Sprite> DecodePng(const std::string& bytes, const std::string& where) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) throw AssetError(where + ": not a readable PNG (" + stbi_failure_reason() + ")");
    auto s = std::make_shared<Sprite>();
    s->width = w;
    s->height = h;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    // PNG rows run top to bottom; sprites keep the bottom row first, as textures do.
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&px[size_t(h - 1 - y) * row], data + size_t(y) * row, row);
    s->SetPixels(std::move(px));
    stbi_image_free(data);
    return s;
}

std::shared_ptr<Sprite> LoadSpriteFile(Resources& resources, const std::string& path,
                                       const std::filesystem::path& file) {
    JsonDocument doc(resources, file, "a sprite is a JSON object");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    detail::SpriteDesc desc;
    ReadRecord(desc, j, ctx, "sprite");
    if (desc.pixelsPerUnit <= 0) {
        LoadContext::Scope at(ctx, "pixelsPerUnit");
        ctx.Fail("must be above 0");
    }
    std::shared_ptr<Sprite> sprite;
    if (!desc.png.empty()) {
        if (!desc.shapes.empty()) ctx.Fail("a sprite is either a \"png\" or \"shapes\", not both");
        // A picture beside the sprite (or below it): never a path out of the store.
        bool leaves = desc.png.front() == '/' || desc.png.front() == '\\';
        // Looks at each part between slashes of either kind. Only a whole part equal to ".."
        // counts: "a..b.png" passes, while "icons/../Flag.png" is refused although it would end up
        // in the same folder.
        for (size_t start = 0; !leaves && start <= desc.png.size();) {
            size_t end = desc.png.find_first_of("/\\", start);
            if (end == std::string::npos) end = desc.png.size();
            leaves = std::string_view(desc.png).substr(start, end - start) == "..";
            start = end + 1;
        }
        if (leaves) {
            LoadContext::Scope at(ctx, "png");
            ctx.Fail("\"" + desc.png + "\" is refused: the picture must lie beside the sprite or below it");
        }
        std::filesystem::path png = file.parent_path() / desc.png;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(png, ec)) {
            LoadContext::Scope at(ctx, "png");
            ctx.Fail("no file " + resources.DisplayName(png));
        }
        sprite = DecodePng(resources.ReadFile(png), resources.DisplayName(png));
    } else {
        if (desc.shapes.empty()) ctx.Fail("a sprite needs \"shapes\" or a \"png\"");
        detail::CheckSprite(desc, ctx);
        sprite = std::make_shared<Sprite>();
        sprite->width = int(std::lround(desc.size.x));
        sprite->height = int(std::lround(desc.size.y));
        // The function outlives this call, so it owns a copy of the description; copies of the
        // function share that one.
        sprite->SetPixelSource([shared = std::make_shared<const detail::SpriteDesc>(desc)] {
            return detail::DrawSprite(*shared);
        });
    }
    sprite->name = path;
    sprite->border = desc.border;
    sprite->pixelsPerUnit = desc.pixelsPerUnit;
    const Vec4& b = sprite->border;
    // Checked last because a PNG's size is known only after decoding. Opposite borders may meet
    // but not overlap: on 128 pixels, 64 + 64 fits and 70 + 70 does not.
    if (b.x < 0 || b.y < 0 || b.z < 0 || b.w < 0 || b.x + b.z > float(sprite->width) ||
        b.y + b.w > float(sprite->height)) {
        LoadContext::Scope at(ctx, "border");
        ctx.Fail(Format("borders must fit the {}x{} sprite", sprite->width, sprite->height));
    }
    return sprite;
}

}  // namespace engine::ui
