#pragma once
// Where the interface reads the player's input from: the primary pointer (mouse or
// first finger), the screen size, typed text and editing keys. The platform's input
// provides one; ScriptedUiInput plays a script of pointer states frame by frame for
// headless runs and tests.
#include <deque>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine::ui {

struct PointerState {
    bool down = false;    // went down this frame
    bool held = false;    // is down (including the frame it went down)
    bool up = false;      // was released this frame
    Vec2 position{0.0f};  // screen pixels, origin at the bottom left
};

enum class UiKey : int {
    Backspace = 0,
    Delete = 1,
    Left = 2,
    Right = 3,
    Home = 4,
    End = 5,
    Enter = 6,
    Escape = 7
};

class UiInputSource {
public:
    virtual ~UiInputSource() = default;
    // The primary pointer (mouse or first finger).
    virtual PointerState Pointer() const = 0;
    // How many pointers there are, and each (0 is Pointer(); the others further fingers).
    virtual int PointerCount() const { return 1; }
    virtual PointerState PointerAt(int index) const { return index == 0 ? Pointer() : PointerState{}; }
    virtual Vec2 ScreenSize() const = 0;
    // UTF-8 text typed since the last frame.
    virtual std::string_view TypedText() const { return {}; }
    // Whether an editing key went down (or repeated) since the last frame.
    virtual bool KeyPressed(UiKey) const { return false; }
    // Asks for text input to start or stop (on phones: shows or hides the keyboard).
    virtual void SetTextInput(bool on) { (void)on; }
    // Called once the interface has read this frame's input.
    virtual void EndFrame() {}
};

// Input from a script. Each call describes the next frame; queued frames play one a
// frame, and a frame with nothing queued keeps the pointer where it is.
class ScriptedUiInput : public UiInputSource {
public:
    explicit ScriptedUiInput(Vec2 screenSize = Vec2(720.0f, 1280.0f)) : screen_(screenSize) {}

    PointerState Pointer() const override { return queue_.empty() ? idle_ : queue_.front(); }
    Vec2 ScreenSize() const override { return screen_; }
    void SetScreenSize(Vec2 size) { screen_ = size; }
    std::string_view TypedText() const override { return typed_; }
    bool KeyPressed(UiKey key) const override { return (keys_ >> int(key)) & 1u; }
    void SetTextInput(bool on) override { textInput_ = on; }
    bool TextInputOn() const { return textInput_; }
    void EndFrame() override;

    // The next frame: the pointer goes down at `p`, is held at `p`, or is released.
    void Press(Vec2 p);
    void MoveTo(Vec2 p);
    void Release();
    // A press at `from`, `frames` frames of movement ending at `to`, then a release.
    void Drag(Vec2 from, Vec2 to, int frames, bool release = true);
    void Tap(Vec2 p) {
        Press(p);
        Release();
    }
    // Text typed and keys pressed in the next frame.
    void Type(std::string_view utf8) { typed_ += utf8; }
    void PressKey(UiKey key) { keys_ |= 1u << int(key); }
    // Frames still queued.
    size_t Pending() const { return queue_.size(); }

private:
    const PointerState& Last() const { return queue_.empty() ? idle_ : queue_.back(); }
    Vec2 screen_;
    PointerState idle_;  // the pointer when nothing is queued: where the last frame left it
    std::deque<PointerState> queue_;
    std::string typed_;
    unsigned keys_ = 0;
    bool textInput_ = false;
};

}  // namespace engine::ui
