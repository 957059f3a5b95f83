#pragma once
// A real GL context without a display (SDL's offscreen driver on Mesa) and a graphics
// device on it, for tests that draw. Available() is false, with the reason, where no
// context can be made; such tests skip with that reason.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Window.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {
class Scene;
}

namespace testing_support {

class OffscreenGl {
public:
    OffscreenGl();
    ~OffscreenGl();
    bool Available() const { return device_ != nullptr; }
    const std::string& Reason() const { return reason_; }
    engine::GraphicsDevice& Device() { return *device_; }

    // Draws the scene's frame at the screen's size and reads it back.
    void Draw(engine::Scene& scene);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel at (x, y), origin bottom-left.
    engine::Color Pixel(int x, int y) const;
    bool SavePng(const std::string& file) const;

private:
    engine::Window window_;
    std::unique_ptr<engine::GraphicsDevice> device_;
    std::string reason_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace testing_support

// Skips the test (with the reason) where no GL context can be made.
#define ORB_REQUIRE_GL(gl)                                                                   \
    do {                                                                                     \
        if (!(gl).Available()) GTEST_SKIP() << "no offscreen GL context: " << (gl).Reason(); \
    } while (0)
