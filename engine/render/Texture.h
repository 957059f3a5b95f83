#pragma once
// A picture on the CPU side (8-bit RGBA, first row at the bottom as GL expects).
// The graphics device uploads it the first time it is drawn and again after
// MarkChanged. `.png` resources load into textures.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class Resources;

class Texture {
public:
    Texture();
    Texture(int width, int height, std::vector<uint8_t> rgba);
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;

    enum class Format : uint8_t { Rgba8 = 0, R8 = 1 };  // R8: one coverage channel (font atlases)

    int Width() const { return width_; }
    int Height() const { return height_; }
    Format PixelFormat() const { return format_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& MutablePixels() { return pixels_; }
    // A one-channel texture (each byte a coverage or distance value).
    static Texture SingleChannel(int width, int height, std::vector<uint8_t> values);
    // Bilinear filtering (true) or nearest.
    bool smooth = true;
    bool mipmaps = false;

    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    int width_ = 0, height_ = 0;
    Format format_ = Format::Rgba8;
    std::vector<uint8_t> pixels_;
    uint64_t id_;
    uint64_t version_ = 1;
};

// Decodes PNG (or any stb_image format) bytes; throws std::runtime_error on bad data.
Texture DecodeImage(const std::string& bytes);
// Writes bottom-up RGBA pixels as a PNG file (top row first in the file).
// The error names the file.
Result<void> WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba);

template <class T>
struct ResourceKind;
template <>
struct ResourceKind<Texture> {
    static constexpr const char* suffix = ".png";
    static std::shared_ptr<Texture> Load(Resources& r, const std::string& path,
                                         const std::filesystem::path& file);
};

}  // namespace engine
