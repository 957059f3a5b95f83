#pragma once
// What an interface control receives from the pointer. The topmost raycast target
// under the pointer is hit; the event goes to the nearest handler at or above it
// that takes that kind of event. A press remembers its handler: the release goes to
// it, and it is clicked when the release is over it again. The drag handler found at
// the press keeps every move until the release, wherever the pointer goes.
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas;

struct PointerEvent {
    Vec2 position{0.0f};       // screen pixels
    Vec2 pressPosition{0.0f};  // where the press began
    Vec2 delta{0.0f};          // since the last frame
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Which events this handler takes (others pass to a handler above it).
    virtual bool TakesPress() const { return true; }
    virtual bool TakesDrag() const { return false; }
    // Whether a press gives this control the focus (an input field).
    virtual bool TakesFocus() const { return false; }

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // While pressed: the pointer went off the control, or back over it.
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnFocus() {}
    virtual void OnBlur() {}
};

}  // namespace engine::ui
