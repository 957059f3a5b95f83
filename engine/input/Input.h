#pragma once
// The player's input as game code reads it during a frame: the primary pointer
// (mouse left button on desktop, first finger on phones), keyboard keys and typed
// text. The platform feeds events between frames; tests and replays feed the same
// events through Feed. What was fed before a frame is what that frame sees; the
// "this frame" edges clear at the end of the frame.
//
// Pointer positions are pixels of the render space (720 wide, see Screen), origin
// at the bottom-left corner.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

// Keys the game and its tools use. The values are stable (recorded input files).
enum class Key : int {
    None = 0,
    A = 1,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0 = 40,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space = 60,
    Enter = 61,
    Escape = 62,
    Backspace = 63,
    Tab = 64,
    Delete = 65,
    Left = 70,
    Right = 71,
    Up = 72,
    Down = 73,
    Home = 74,
    End = 75,
    LeftShift = 80,
    RightShift = 81,
    LeftControl = 82,
    RightControl = 83,
    LeftAlt = 84,
    RightAlt = 85,
    F1 = 90,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count = 110
};

struct InputEvent {
    enum class Kind : uint8_t {
        PointerDown = 0,  // the primary pointer touches (position given)
        PointerMove = 1,  // it moves, pressed or not (position given)
        PointerUp = 2,    // it lifts (position given)
        KeyDown = 3,
        KeyUp = 4,
        Text = 5  // UTF-8 text typed (keyboard or on-screen keyboard)
    };
    Kind kind = Kind::PointerMove;
    Vec2 position{0.0f};  // render-space pixels, origin bottom-left
    Key key = Key::None;
    std::string text;

    static InputEvent Pointer(Kind k, Vec2 p) { return {k, p, Key::None, {}}; }
    static InputEvent KeyEvent(Kind k, Key key) { return {k, Vec2(0.0f), key, {}}; }
    static InputEvent TextEvent(std::string t) { return {Kind::Text, Vec2(0.0f), Key::None, std::move(t)}; }
};

class Input final : public SceneService {
public:
    explicit Input(Scene& scene);
    ~Input() override;

    // ---- the primary pointer -------------------------------------------------------
    // Went down since the last frame (also when it went down and up again in between).
    bool PointerDown() const { return pointerDown_; }
    bool PointerHeld() const { return pointerHeld_; }
    // Lifted since the last frame.
    bool PointerUp() const { return pointerUp_; }
    // Last known position, render-space pixels, origin bottom-left.
    Vec2 PointerPosition() const { return pointerPosition_; }
    // Where the pointer went down (the last press, kept until the next one): a press and
    // a slide fed for the same frame leave PointerPosition at the slid end, this at the
    // press.
    Vec2 PointerDownPosition() const { return pointerDownPosition_; }

    // ---- keyboard -------------------------------------------------------------------
    bool KeyHeld(Key key) const;
    bool KeyDown(Key key) const;  // pressed since the last frame
    bool KeyUp(Key key) const;    // released since the last frame
    // UTF-8 text typed since the last frame.
    const std::string& TextTyped() const { return text_; }
    // A text field that wants typing asks for it (phones then show their keyboard).
    void SetTextInputActive(bool active) { textInputActive_ = active; }
    bool TextInputActive() const { return textInputActive_; }

    // ---- feeding (platform, tests, replays) ------------------------------------------
    void Feed(const InputEvent& event);
    // Events fed for the coming (or current) frame, in order: what a recorder stores.
    const std::vector<InputEvent>& FrameEvents() const { return events_; }
    // Lifts the pointer and every key (window focus lost).
    void ReleaseAll();

    void RunPhase(FramePhase phase, float dt) override;

private:
    Scene& scene_;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    Vec2 pointerPosition_{0.0f};
    Vec2 pointerDownPosition_{0.0f};
    uint8_t keys_[int(Key::Count)] = {};  // bit 0 held, bit 1 down, bit 2 up
    std::string text_;
    bool textInputActive_ = false;
    std::vector<InputEvent> events_;
};

}  // namespace engine
