#pragma once
// The desktop window and its GL context (SDL2). Portrait 9:16 by default.
#include <string>

struct SDL_Window;

namespace engine {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Returns an error text, empty on success.
    [[nodiscard]] std::string Open(const std::string& title, int width, int height);
    // Polls events; returns false once the window was asked to close.
    bool Poll();
    void Present();
    int Width() const { return width_; }
    int Height() const { return height_; }
    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    int width_ = 0, height_ = 0;
    bool sdlInit_ = false;
};

}  // namespace engine
