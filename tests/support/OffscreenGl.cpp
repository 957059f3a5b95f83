/*
 * Opens an offscreen window, makes a device on it, and keeps the last drawn frame in memory for
 * Pixel and SavePng. Either step can fail, which leaves device_ null and the cause in reason_, so
 * Draw needs Available() to be true.
 */
#include "support/OffscreenGl.h"

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"

namespace testing_support {

OffscreenGl::OffscreenGl() {
    if (engine::Result<void> opened = window_.Open("orbcast-test", 64, 64, engine::Window::Mode::Offscreen);
        !opened) {
        reason_ = opened.Text();
        return;
    }
    engine::Result<std::unique_ptr<engine::GraphicsDevice>> device = engine::GraphicsDevice::Create();
    if (device)
        device_ = std::move(device).Value();
    else
        reason_ = device.Text();
}

OffscreenGl::~OffscreenGl() {
    device_.reset();
}

void OffscreenGl::Draw(engine::Scene& scene) {
    engine::Screen& screen = scene.Service<engine::Screen>();
    // The picture takes the size of the scene's screen, not the window's 64 by 64.
    width_ = screen.Width();
    height_ = screen.Height();
    device_->BeginFrame(width_, height_);
    scene.Render().Draw(*device_, width_, height_);
    device_->EndFrame();
    pixels_ = device_->ReadPixels();
}

engine::Color OffscreenGl::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows follow each other at four bytes a pixel: at width 720, pixel (10, 2) starts at byte (2
    // * 720 + 10) * 4 = 5800.
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return engine::Color::Bytes(p[0], p[1], p[2], p[3]);
}

bool OffscreenGl::SavePng(const std::string& file) const {
    return engine::WritePng(file, width_, height_, pixels_.data()).HasValue();
}

}  // namespace testing_support
