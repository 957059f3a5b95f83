/*
 * Holds pictures as CPU pixel buffers and converts them to and from image files. Loading a
 * resource reads the file's bytes, decodes them to four-channel rows with the bottom one first,
 * and wraps the result in a texture; writing runs the other way, from such rows through stb's
 * encoder into an output file. Each constructed texture draws its id from one shared counter.
 */
#include "engine/render/Texture.h"

#include "engine/core/OutputFile.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/assets/Resources.h"

namespace engine {

namespace {
// Atomic, so textures constructed on different threads still get different ids.
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture() : id_(g_nextTextureId++) {}
Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)), id_(g_nextTextureId++) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int; a 2 x 3
    // picture needs exactly 24 bytes.
    if (pixels_.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("texture pixels do not match its size");
}
// The copy takes a fresh id and its version starts again at 1, because its pixels can change
// independently of the original's.
Texture::Texture(const Texture& o)
    : smooth(o.smooth),
      mipmaps(o.mipmaps),
      width_(o.width_),
      height_(o.height_),
      format_(o.format_),
      pixels_(o.pixels_),
      id_(g_nextTextureId++) {}

Texture Texture::SingleChannel(int width, int height, std::vector<uint8_t> values) {
    if (values.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("texture values do not match its size");
    Texture t;
    t.width_ = width;
    t.height_ = height;
    t.format_ = Format::R8;
    t.pixels_ = std::move(values);
    return t;
}

Texture DecodeImage(const std::string& bytes) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    // The final 4 forces RGBA output whatever the file holds, so the size below uses 4 and not n,
    // the file's own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                int(bytes.size()), &w, &h, &n, 4);
    if (!data) throw std::runtime_error(std::string("not a readable image (") + stbi_failure_reason() + ")");
    std::vector<uint8_t> px(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return Texture(w, h, std::move(px));
}

Result<void> WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba) {
    // Writing is the slow part of a screenshot; light compression keeps it quick.
    stbi_write_png_compression_level = 2;
    stbi_flip_vertically_on_write(1);
    OutputFile out;
    if (Result<void> opened = out.Open(file); !opened) return opened;
    int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<OutputFile*>(context)->Write(data, size_t(size)); },
        &out, width, height, 4, rgba, width * 4);
    stbi_flip_vertically_on_write(0);
    // The callback returns nothing to stb, so ok speaks only for the encoding; Commit's result is
    // what the caller gets after that.
    if (!ok)
        return Error(ErrorKind::IoError, "cannot write " + file.string() + ": the picture cannot be encoded");
    return out.Commit();
}

std::shared_ptr<Texture> ResourceKind<Texture>::Load(Resources& r, const std::string&,
                                                     const std::filesystem::path& file) {
    try {
        return std::make_shared<Texture>(DecodeImage(r.ReadFile(file)));
    } catch (const std::runtime_error& e) {
        // A missing resource passes through with its type intact, so callers can tell it from a
        // file that exists but does not decode.
        if (dynamic_cast<const ResourceNotFound*>(&e)) throw;
        throw AssetError(r.DisplayName(file) + ": " + e.what());
    }
}

}  // namespace engine
