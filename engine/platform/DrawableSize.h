#pragma once
// The size of the surface the current GL context draws into, as the GL platform (EGL or
// GLX) knows it. Without a window manager SDL may believe a full-screen switch it asked
// for took place while the window kept its size; the GL surface tells the truth.
struct SDL_Window;

namespace engine::detail {

// False when no context is current or neither EGL nor GLX can say.
bool CurrentDrawableSize(SDL_Window* window, int& width, int& height);

}  // namespace engine::detail
