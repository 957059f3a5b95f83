// Touch as SDL delivers it to a window: finger events (positions as shares of the
// window), and the mouse events SDL makes from them, marked with its touch mouse id. The
// events are pushed into SDL's queue; the window is the offscreen kind, so no display is
// needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Window.h"

namespace {

using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void MouseButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

struct Seen {
    Kind kind;
    int pointer;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Events(const engine::Input& input) {
    std::vector<Seen> seen;
    for (const InputEvent& e : input.FrameEvents()) seen.push_back({e.kind, e.pointer});
    return seen;
}

TEST(Touch, EachFingerIsItsOwnPointerAndATouchCountsOnce) {
    engine::Window window;
    if (engine::Result<void> opened = window.Open("touch", 360, 640, engine::Window::Mode::Offscreen);
        !opened)
        GTEST_SKIP() << "no offscreen window here: " << opened.Text();
    engine::Scene scene(1);
    engine::Input& input = scene.Service<engine::Input>();
    engine::Screen& screen = scene.Service<engine::Screen>();
    screen.SetWindowSize(window.Width(), window.Height());
    auto poll = [&] {
        scene.Frame(1.0f / 60.0f);  // the last frame's events and edges are gone
        window.Poll(&input, &screen);
    };
    poll();

    // A finger down in the middle, and the mouse press SDL makes from it: one press.
    Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f);
    MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 180, 320);
    poll();
    EXPECT_EQ(Events(input), (std::vector<Seen>{{Kind::PointerDown, 0}}));
    EXPECT_TRUE(input.PointerDown());
    EXPECT_NEAR(input.PointerPosition().x, 360.0f, 1.0f) << "render pixels";
    EXPECT_NEAR(input.PointerPosition().y, 640.0f, 1.0f);

    // A second finger beside it is pointer 1; the first one's slide stays pointer 0.
    Finger(SDL_FINGERDOWN, 12, 0.8f, 0.9f);
    Finger(SDL_FINGERMOTION, 11, 0.6f, 0.5f);
    poll();
    EXPECT_EQ(Events(input), (std::vector<Seen>{{Kind::PointerDown, 1}, {Kind::PointerMove, 0}}));
    EXPECT_TRUE(input.Pointer(1).held);
    EXPECT_NEAR(input.Pointer(1).position.y, 1280.0f * 0.1f, 1.0f) << "origin bottom-left";

    // The first lifts; a new finger then becomes the primary pointer while the second stays.
    Finger(SDL_FINGERUP, 11, 0.6f, 0.5f);
    MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 216, 320);
    Finger(SDL_FINGERDOWN, 13, 0.2f, 0.2f);
    poll();
    EXPECT_EQ(Events(input), (std::vector<Seen>{{Kind::PointerUp, 0}, {Kind::PointerDown, 0}}));
    EXPECT_TRUE(input.Pointer(1).held);

    // The focus lost lifts every finger.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    poll();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.Pointer(1).held);

    // The mouse of a desktop is the primary pointer as before.
    MouseButton(SDL_MOUSEBUTTONDOWN, 0, 90, 160);
    poll();
    EXPECT_EQ(Events(input), (std::vector<Seen>{{Kind::PointerDown, 0}}));
    EXPECT_NEAR(input.PointerPosition().x, 180.0f, 1.0f);
}

}  // namespace
