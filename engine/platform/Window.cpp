/*
 * Opens an SDL window with a GL context and turns SDL's event queue into game input, life events
 * and size changes. Open has to come first: it starts video, then makes the window, then the
 * context, and on failure leaves what it made for the destructor. After that Poll drains the
 * queue, feeding keys, pad, mouse and fingers to Input, while SetHidden and SetBackground keep the
 * visibility state and queue changes for TakeLifeEvents. FollowSize passes a new size to Screen,
 * through which pointer positions are mapped, so the size must be current before pointers are
 * handled.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/DrawableSize.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

// Mesa's GL driver leaks a few bytes of its own, and unloads at exit, which leaves the
// leak checker a stack it cannot name. Sanitizer builds keep the driver's libraries
// loaded to the end and leave leaks inside them (and only them) unreported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:/dri/\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libgallium\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n";
}

namespace {
// Must run once the GL context exists, because it looks for the driver among the libraries already
// loaded. The names are gathered first and reopened after the walk, so the loader's list is left
// alone while it is being walked.
void PinGlDriver() {
    std::vector<std::string> driver;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libEGL_mesa") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libglapi") || std::strstr(name, "libLLVM")))
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &driver);
    // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE then marks it to
    // stay for the life of the process. The handle is not needed afterwards.
    for (const std::string& library : driver)
        (void)dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
}  // namespace
#endif

namespace engine {

namespace {
Key MapKey(SDL_Keycode k) {
    // The three ranges count on Key listing its letters, digits and function keys in SDL's order
    // without gaps: SDLK_c is 2 past SDLK_a, so it becomes the key 2 past Key::A.
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Digit0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return Key::None;
    }
}
// Buttons without a case here, such as the shoulders and stick presses, come out as None, and Poll
// then feeds nothing for them.
PadButton MapPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::None;
    }
}
}  // namespace

// Tears down in the reverse order of Open, since the context belongs to the window and the window
// to the video subsystem. Each step is checked because Open may have failed before reaching it.
Window::~Window() {
    if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The hints come before SDL_InitSubSystem because SDL picks its video driver there, and the GL
// attributes come before the window because they shape its pixel format. An early return needs no
// cleanup of its own: sdlInit_, window_ and gl_ tell the destructor how far it got.
Result<void> Window::Open(const std::string& title, int width, int height, Mode mode) {
    mode_ = mode;
    // Without this SDL tries Wayland and X11 first and complains about both.
    if (mode == Mode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver named in SDL_VIDEODRIVER is a choice already made, so neither the display check nor
    // the x11 hint applies then.
    if (mode == Mode::Windowed && !std::getenv("SDL_VIDEODRIVER")) {
        const bool x11 = std::getenv("DISPLAY") != nullptr,
                   wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
        if (!x11 && !wayland)
            return Error(
                ErrorKind::NotFound,
                "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless");
        // Only the display that is there, so that SDL does not complain about the other.
        if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
#endif
    // A phone holds the game upright where its system lets the game choose.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    // Touch and mouse stay apart: the first finger is the pointer on phones, the mouse on desktops.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (mode == Mode::Offscreen)
            return Error(ErrorKind::IoError,
                         std::string("cannot start offscreen drawing (") + SDL_GetError() + ")");
        return Error(ErrorKind::NotFound,
                     std::string("no display available (") + SDL_GetError() + "); run with --headless");
    }
    // Set only after success, so that the destructor's SDL_QuitSubSystem pairs with one successful
    // start; SDL counts them.
    sdlInit_ = true;
    if (mode == Mode::Windowed) {
        // With no display SDL may still come up on a driver that shows nothing.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (name == "offscreen" || name == "dummy" || name == "evdev")
            return Error(ErrorKind::NotFound,
                         "no display available (only the '" + name + "' video driver); run with --headless");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn into the device's own (multisampled) target; the window needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    if (width <= 0 || height <= 0) {
        width = 405;
        height = 720;
        SDL_Rect usable;
        if (mode == Mode::Windowed && SDL_GetDisplayUsableBounds(0, &usable) == 0)
            FitPortrait(usable.w, usable.h, width, height);
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (mode == Mode::Windowed)
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    else
        flags |= SDL_WINDOW_HIDDEN;
    window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        if (mode == Mode::Offscreen)
            return Error(ErrorKind::IoError,
                         std::string("cannot start offscreen drawing (") + SDL_GetError() + ")");
        return Error(ErrorKind::IoError,
                     std::string("cannot open a window (") + SDL_GetError() + "); run with --headless");
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        // Desktop drivers without GL ES: fall back to GL 3.3 core.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        gl_ = SDL_GL_CreateContext(window_);
    }
    if (!gl_)
        return Error(ErrorKind::Unsupported,
                     std::string("cannot create a GL ES 3.0 or GL 3.3 context (") + SDL_GetError() + ")");
#if defined(__SANITIZE_ADDRESS__)
    PinGlDriver();
#endif
    // swapInterval_ starts at -1, so this 0 counts as a change and really reaches SDL instead of
    // leaving the driver's default.
    SetSwapInterval(0);
    RefreshSize();
    if (mode == Mode::Windowed) rumble_.Open();
    return Ok();
}

// Takes 85 % of the height first, then narrows if 9:16 of that is too wide. 1920 x 1080 gives
// height 918 and width 516, well under the 1824 allowed. 400 x 1000 gives 478 x 850, wider than
// the 380 allowed, so it becomes 380 x 676. The floors of 320 and 180 are one 9:16 pair, so a tiny
// display still gets 180 x 320. An empty area leaves width and height as the caller set them.
void Window::FitPortrait(int usableWidth, int usableHeight, int& width, int& height) {
    if (usableWidth <= 0 || usableHeight <= 0) return;
    height = std::max(320, int(float(usableHeight) * 0.85f));
    width = int(float(height) * 9.0f / 16.0f + 0.5f);
    const int widest = int(float(usableWidth) * 0.95f);
    if (width > widest) {
        width = std::max(180, widest);
        height = int(float(width) * 16.0f / 9.0f + 0.5f);
    }
}

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &width_, &height_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // What the GL surface really is wins over what SDL believes (a full-screen switch
    // with no window manager leaves the window as it was); window points follow it.
    int realWidth = 0, realHeight = 0;
    if (gl_ && detail::CurrentDrawableSize(window_, realWidth, realHeight) &&
        (realWidth != drawableWidth_ || realHeight != drawableHeight_)) {
        // Worked out from the old sizes before they are overwritten. 800 points over 1600 pixels
        // give 0.5, so a real surface 2560 pixels wide becomes 1280 points. The width's ratio
        // serves both axes, and 1 stands in when the drawable width is 0.
        const float pointsPerPixel = drawableWidth_ > 0 ? float(width_) / float(drawableWidth_) : 1.0f;
        drawableWidth_ = realWidth;
        drawableHeight_ = realHeight;
        width_ = std::max(1, int(float(realWidth) * pointsPerPixel + 0.5f));
        height_ = std::max(1, int(float(realHeight) * pointsPerPixel + 0.5f));
    }
}

// Without a context the request is dropped and not recorded, so the same interval can be asked for
// again once there is one.
void Window::SetSwapInterval(int interval) {
    if (interval == swapInterval_ || !gl_) return;
    swapInterval_ = interval;
    SDL_GL_SetSwapInterval(interval);
}

void Window::ToggleFullScreen() {
    if (!window_ || mode_ != Mode::Windowed) return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Empties the queue in order, so a press, a move and a release in one batch reach Input in that
// sequence. Text input and the size are settled after the loop, once the queue is empty.
bool Window::Poll(Input* input, Screen* screen) {
    SDL_Event e;
    bool open = true;
    // Maps with the size Screen holds at this moment. Without a screen the point goes on in window
    // points. The mouse uses slot 0, the same as the primary finger.
    auto pointer = [&](InputEvent::Kind kind, Vec2 windowPoint, int slot = 0) {
        if (!input) return;
        Vec2 p = screen ? screen->WindowToRender(windowPoint) : windowPoint;
        input->Feed(InputEvent::Pointer(kind, p, slot));
    };
    // The game no longer sees the fingers and keys held (focus lost, sent away).
    auto liftAll = [&] {
        if (input) input->ReleaseAll();
        // With the ids forgotten, later moves or the lift of a finger still on the glass match no
        // slot and are ignored; it has to touch again to count.
        std::fill(std::begin(fingers_), std::end(fingers_), -1LL);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // Losing focus means background but not hidden: the window may still be in
                    // view, so hidden_ is left alone.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        liftAll();
                        SetBackground(true);
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        liftAll();
                        SetHidden(true);
                        SetBackground(true);
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        SetHidden(false);
                        SetBackground(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // While the window is hidden, focus alone does not bring the game back;
                        // that waits for a shown, restored or maximised event.
                        if (!hidden_) SetBackground(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The pointer events after a resize in this same batch map with the new size.
                        FollowSize(screen);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                liftAll();
                SetBackground(true);
                break;
            case SDL_APP_DIDENTERBACKGROUND:
                SetHidden(true);
                SetBackground(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetHidden(false);
                SetBackground(false);
                break;
            case SDL_APP_TERMINATING:
                // Does not close the window: Poll's result stays as it is, and the caller learns
                // of the ending from TakeLifeEvents.
                lifeEvents_.push_back(LifeEvent::Terminating);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                rumble_.OnEvent(e);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const PadButton b = MapPadButton(e.cbutton.button); input && b != PadButton::None)
                    input->Feed(InputEvent::PadButtonEvent(e.type == SDL_CONTROLLERBUTTONDOWN
                                                               ? InputEvent::Kind::PadDown
                                                               : InputEvent::Kind::PadUp,
                                                           b));
                break;
            // SDL's axis runs from -32768 to 32767, so the lowest value divides to just below -1
            // and needs the clamp. A stick pushed fully up reads -32768, becomes -1 and is fed as
            // 1.
            case SDL_CONTROLLERAXISMOTION: {
                // SDL's Y axes point down; the game's up.
                const float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                PadAxis axis = PadAxis::Count;
                float value = v;
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        axis = PadAxis::LeftX;
                        break;
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        axis = PadAxis::LeftY;
                        value = -v;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        axis = PadAxis::RightX;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        axis = PadAxis::RightY;
                        value = -v;
                        break;
                    default:
                        break;
                }
                if (input && axis != PadAxis::Count) input->Feed(InputEvent::PadAxisEvent(axis, value));
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullScreen();
                if (input)
                    input->Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyDown, MapKey(e.key.keysym.sym)));
                break;
            case SDL_KEYUP:
                if (input)
                    input->Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyUp, MapKey(e.key.keysym.sym)));
                break;
            case SDL_TEXTINPUT:
                if (input) input->Feed(InputEvent::TextEvent(e.text.text));
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can make mouse events out of touches; those are left out because the finger
                // itself is handled below and would count twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    pointer(InputEvent::Kind::PointerDown, Vec2(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    pointer(InputEvent::Kind::PointerUp, Vec2(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    pointer(InputEvent::Kind::PointerMove, Vec2(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions come as 0..1 of the window. The first finger down is the
                // primary pointer (0) while it stays; the others held beside it take the
                // next free pointers, so each finger reaches what it pressed.
                Vec2 p(e.tfinger.x * float(width_), e.tfinger.y * float(height_));
                const long long id = (long long)e.tfinger.fingerId;
                int slot = -1;
                // Finds the slot this finger already holds. With A in 0 and B in 1, lifting A
                // frees 0; a new finger C then becomes the primary pointer while B keeps 1.
                for (int i = 0; i < InputEvent::MAX_POINTERS; ++i)
                    if (fingers_[i] == id) slot = i;
                // A second down for a finger already held goes to the branch below and is fed as a
                // move, so its pointer is not pressed twice.
                if (e.type == SDL_FINGERDOWN && slot < 0) {
                    for (int i = 0; i < InputEvent::MAX_POINTERS && slot < 0; ++i)
                        if (fingers_[i] < 0) slot = i;
                    if (slot < 0) break;  // more fingers than pointers: this one does nothing
                    fingers_[slot] = id;
                    pointer(InputEvent::Kind::PointerDown, p, slot);
                } else if (slot >= 0) {
                    if (e.type == SDL_FINGERUP) {
                        fingers_[slot] = -1;
                        pointer(InputEvent::Kind::PointerUp, p, slot);
                    } else {
                        pointer(InputEvent::Kind::PointerMove, p, slot);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    // Compares the game's wish with SDL's own state, so SDL is called only when they differ and
    // not on every poll.
    if (input && input->TextInputActive() != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (input->TextInputActive())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    FollowSize(screen);
    return open;
}

void Window::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    Log::Debug("window: {}", hidden ? "hidden, nothing is drawn" : "shown");
}

// One change often arrives as several events, such as focus lost and then minimised. Only a real
// change is queued, so Background and Foreground alternate, beginning with Background.
void Window::SetBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    lifeEvents_.push_back(background ? LifeEvent::Background : LifeEvent::Foreground);
}

std::vector<LifeEvent> Window::TakeLifeEvents() {
    // The swap hands over the list and leaves the member empty, so each change is reported once.
    std::vector<LifeEvent> taken;
    taken.swap(lifeEvents_);
    return taken;
}

// Compares with the size Screen holds, not with the window's previous one, so a Screen passed in
// for the first time is told the size even when the window did not change.
void Window::FollowSize(Screen* screen) {
    RefreshSize();
    if (!screen || (screen->WindowWidth() == width_ && screen->WindowHeight() == height_)) return;
    screen->SetWindowSize(width_, height_);
    const ScreenRect view = screen->ViewInWindow();
    Log::Debug("window: {}x{} points, the view {}x{} at {},{}", width_, height_, int(view.width + 0.5f),
               int(view.height + 0.5f), int(view.x + 0.5f), int(view.y + 0.5f));
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine
