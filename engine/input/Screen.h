#pragma once
// The screen as the game sees it: the size of the render space in pixels, the safe
// area, the orientation, and the pacing the game asks for (target frame rate, vertical
// sync). The platform layer reports the window (or the phone's display) here and reads
// the requests back; headless runs keep a fixed 720 x 1280 portrait screen.
//
// The render space is as wide as the requested resolution (720 by default) and as tall
// as the window's aspect makes it; pointer positions are in the same pixels. With
// portrait bars on (desktop windows), a window wider than 9:16 does not widen the view:
// the render space stays 9:16 (720 x 1280) and is drawn in the middle of the window
// with bars at its sides, and window positions map into that area.
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

// Pixel rectangle, origin bottom-left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The values phones report (landscape-left is 3).
enum class ScreenOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

class Screen final : public SceneService {
public:
    explicit Screen(Scene& scene);

    static constexpr int DEFAULT_WIDTH = 720;
    static constexpr int DEFAULT_HEIGHT = 1280;

    // Render-space size in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    ScreenOrientation Orientation() const;
    // The part of the screen clear of notches and rounded corners (render pixels).
    // The whole screen on a desktop unless a notch is simulated.
    ScreenRect SafeArea() const;

    // Asks for a render resolution. The width is kept; on a window whose aspect
    // differs, the height follows the window so that pixels stay square. On a desktop
    // the window stays as it is (F11 toggles full screen there).
    void SetResolution(int width, int height, bool fullScreen = true);
    bool FullScreen() const { return fullScreen_; }

    // Frames per second the main loop aims for; -1 means as fast as possible.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // 0: no vertical sync; 1: every vertical blank; 2: every second one.
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }

    // ---- the platform's side -------------------------------------------------------
    // The window's drawable size in device pixels (the render height follows its aspect).
    void SetWindowSize(int width, int height);
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }
    // A simulated safe area in render pixels; a zero-sized rectangle clears it.
    void SetSimulatedSafeArea(ScreenRect rect) { simulatedSafeArea_ = rect; }
    // Maps a window position (device pixels, origin top-left) to render space. Points on
    // the bars map outside the render space (below 0 or beyond its width).
    Vec2 WindowToRender(Vec2 windowPixels) const;
    // Whether a window wider than 9:16 keeps a 9:16 view between bars (off by default;
    // the desktop window turns it on).
    void SetPortraitBars(bool on);
    bool PortraitBars() const { return portraitBars_; }
    // Where the render space is drawn in the window: the largest area of its aspect,
    // centred (window pixels, origin top-left). The whole window without one.
    ScreenRect ViewInWindow() const;

private:
    void Recompute();

    int requestedWidth_ = DEFAULT_WIDTH;
    int requestedHeight_ = DEFAULT_HEIGHT;
    int windowWidth_ = 0, windowHeight_ = 0;  // 0: no window (headless)
    int width_ = DEFAULT_WIDTH, height_ = DEFAULT_HEIGHT;
    bool fullScreen_ = false;
    bool portraitBars_ = false;
    int targetFrameRate_ = 60;
    int vSyncCount_ = 0;
    ScreenRect simulatedSafeArea_{};
};

}  // namespace engine
