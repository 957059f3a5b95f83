#pragma once
// The desktop window and its GL context (SDL2): portrait 9:16 by default, resizable,
// F11 toggles full screen, no vertical sync unless the game asks for it. GL ES 3.0
// where the driver has it, else desktop GL 3.3 core.
//
// Offscreen mode makes the same context with no display at all (SDL's offscreen
// driver, EGL on Mesa): headless screenshots and the GL tests use it. Everything is
// drawn into the graphics device's own target either way.
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/platform/Rumble.h"

struct SDL_Window;

namespace engine {

class Input;
class Screen;

// What the system does with the game as a whole (phones send these; desktops send the
// window's own hide, minimise and focus events, which mean the same).
enum class LifeEvent {
    Background,  // the player left the game (focus lost, hidden, minimised, the app sent away)
    Foreground,  // and came back
    Terminating  // the system ends the game now: save, and stop
};

class Window {
public:
    enum class Mode { Windowed, Offscreen };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Windowed without a display is NotFound, and the error suggests --headless. A width or height of 0 picks
    // a 9:16 portrait size 85 % as tall as the usable area of the display (narrowed to fit its width), 405 x
    // 720 when the display cannot tell.
    Result<void> Open(const std::string& title, int width, int height, Mode mode = Mode::Windowed);
    Mode GetMode() const { return mode_; }
    // Handles window events and feeds input; returns false once the window was asked
    // to close. `input` and `screen` may be null.
    bool Poll(Input* input, Screen* screen);
    // The life-cycle changes seen by the polls since the last call, in order.
    std::vector<LifeEvent> TakeLifeEvents();
    // Whether the window cannot be seen now (hidden, minimised, the app in the
    // background): nothing needs drawing.
    bool Hidden() const { return hidden_; }
    // Shows the frame drawn (swaps buffers).
    void Swap();
    void SetSwapInterval(int interval);
    void ToggleFullScreen();
    // Window size in screen points (pointer coordinates) and drawable size in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    SDL_Window* Handle() const { return window_; }
    // The vibration of the controller or phone this window's game runs with (windowed only).
    engine::Rumble& GetRumble() { return rumble_; }

    // The portrait window for a usable display area of `usableWidth` x `usableHeight`.
    static void FitPortrait(int usableWidth, int usableHeight, int& width, int& height);

private:
    void RefreshSize();
    // Reads the size again and tells `screen` (may be null) when it changed.
    void FollowSize(Screen* screen);

    Mode mode_ = Mode::Windowed;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    int width_ = 0, height_ = 0, drawableWidth_ = 0, drawableHeight_ = 0;
    bool sdlInit_ = false;
    // Background and Hidden as the events left them, and the changes not taken yet.
    void SetBackground(bool background);
    void SetHidden(bool hidden);
    bool background_ = false, hidden_ = false;
    std::vector<LifeEvent> lifeEvents_;
    // The finger behind each pointer (0 the primary one), -1 none.
    long long fingers_[4] = {-1, -1, -1, -1};  // InputEvent::MAX_POINTERS
    int swapInterval_ = -1;
    engine::Rumble rumble_;
};

}  // namespace engine
