#pragma once
// A GL context with no display (SDL's offscreen driver on EGL) and a framebuffer to
// draw the interface into and read back, for tests that look at real pixels.
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;

namespace uitest {

class Offscreen {
public:
    Offscreen(int width, int height);
    ~Offscreen();
    // Empty when the context works; otherwise why it could not be made.
    const std::string& Error() const { return error_; }
    void Bind();
    void Clear(engine::Color c);
    // RGBA, bottom row first.
    std::vector<unsigned char> Read() const;
    engine::Color PixelAt(const std::vector<unsigned char>& rgba, int x, int y) const;
    bool WritePng(const std::string& file) const;
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    std::string error_;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    unsigned fbo_ = 0, color_ = 0;
};

}  // namespace uitest
