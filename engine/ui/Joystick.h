#pragma once
// A fixed on-screen joystick: its element is the background; `handle` (a child anchored
// at its centre) follows the finger and stays inside it: it travels up to the
// background's radius less its own, times `handleRange`. Horizontal() and Vertical()
// run from -1 to 1 (full deflection at the end of the handle's travel; beyond it the
// direction is kept at length 1) and are exactly 0 while it is not dragged or while
// the finger is within the dead zone (`deadZone`, a share of the travel). The
// joystick keeps the drag it started wherever the finger goes, until it lifts.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Joystick : public Component, public PointerHandler {
public:
    Ref<RectTransform> handle;
    float handleRange = 1.0f;
    float deadZone = 0.1f;

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 Direction() const { return input_; }
    bool Dragging() const { return dragging_; }

    void OnDisable() override { Reset(); }

    bool TakesDrag() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override { Follow(e.position); }
    void OnPointerUp(const PointerEvent&) override { Reset(); }
    void OnEndDrag(const PointerEvent&) override { Reset(); }

    static void Reflect(Fields<Joystick>& f) {
        f.Add("handle", &Joystick::handle)
            .Add("handleRange", &Joystick::handleRange)
            .Add("deadZone", &Joystick::deadZone);
    }

private:
    void Follow(Vec2 screen);
    Vec2 Travel() const;
    void Reset();
    Vec2 input_{0.0f};
    bool dragging_ = false;
};

}  // namespace engine::ui
