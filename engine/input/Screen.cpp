/*
 * Works out the render-space size from the requested resolution, the window and the portrait-bars
 * flag, and maps window positions into it. The setters here store their input and call Recompute,
 * which writes width_ and height_; the queries then read those.
 */
#include "engine/input/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

Screen::Screen(Scene&) {}

// A square screen counts as portrait.
ScreenOrientation Screen::Orientation() const {
    return height_ >= width_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

ScreenRect Screen::SafeArea() const {
    ScreenRect full{0, 0, float(width_), float(height_)};
    if (simulatedSafeArea_.width <= 0 || simulatedSafeArea_.height <= 0) return full;
    ScreenRect r = simulatedSafeArea_;
    // Clamping both edges, not the size, cuts off what hangs outside: x = -10 with width 100 gives
    // 0 to 90.
    float x0 = std::clamp(r.x, 0.0f, full.width), y0 = std::clamp(r.y, 0.0f, full.height);
    float x1 = std::clamp(r.x + r.width, 0.0f, full.width),
          y1 = std::clamp(r.y + r.height, 0.0f, full.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    requestedWidth_ = std::max(1, width);
    requestedHeight_ = std::max(1, height);
    fullScreen_ = fullScreen;
    Recompute();
}

void Screen::SetWindowSize(int width, int height) {
    windowWidth_ = std::max(0, width);
    windowHeight_ = std::max(0, height);
    Recompute();
}

void Screen::SetPortraitBars(bool on) {
    portraitBars_ = on;
    Recompute();
}

void Screen::Recompute() {
    width_ = requestedWidth_;
    if (windowWidth_ > 0 && windowHeight_ > 0) {
        // A 1000 x 2000 window with a requested width of 720 gives a height of 1440.
        height_ = std::max(1, int(float(windowHeight_) / float(windowWidth_) * float(width_)));
        // Wider than 9:16: the view keeps 9:16 and the window shows bars beside it.
        if (portraitBars_ && int64_t(windowWidth_) * 16 > int64_t(windowHeight_) * 9)
            height_ = std::max(1, int(float(width_) * 16.0f / 9.0f + 0.5f));
    } else {
        height_ = requestedHeight_;
    }
}

ScreenRect Screen::ViewInWindow() const {
    const float ww = float(windowWidth_), wh = float(windowHeight_);
    if (windowWidth_ <= 0 || windowHeight_ <= 0) return {0, 0, ww, wh};
    // The smaller ratio makes both sides fit: 720 x 1280 in a 1920 x 1080 window scales by 0.84375
    // to 607.5 wide, starting at x = 656.25.
    const float s = std::min(ww / float(width_), wh / float(height_));
    const float w = float(width_) * s, h = float(height_) * s;
    return {(ww - w) * 0.5f, (wh - h) * 0.5f, w, h};
}

Vec2 Screen::WindowToRender(Vec2 p) const {
    if (windowWidth_ <= 0 || windowHeight_ <= 0) return p;
    const ScreenRect view = ViewInWindow();
    return {(p.x - view.x) / view.width * float(width_),
            (1.0f - (p.y - view.y) / view.height) * float(height_)};
}

}  // namespace engine
