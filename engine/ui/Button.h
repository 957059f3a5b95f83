#pragma once
// A button: a click (the pointer going down and up on the same button) runs its
// listeners; only a press that came while the button was interactable and enabled can
// end in a click. While pressed it tints its target graphic and draws its whole element a
// little smaller; a button that is not interactable takes no clicks and shows faded.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Button : public Component, public PointerHandler {
public:
    UiEvent<> onClick;
    Ref<Graphic> targetGraphic;  // none: the graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.82f, 0.82f, 0.82f, 1};
    Color disabledColor{0.75f, 0.75f, 0.75f, 0.55f};
    float pressedScale = 0.94f;  // drawing scale while pressed (1: none)
    float focusScale = 1.1f;     // drawing scale while a game controller's focus is on it
    // Asked at every press: a press it refuses is not the start of a click (none: every
    // press while interactable counts).
    std::function<bool()> acceptsPress;

    void Awake() override;
    void OnDisable() override;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) {
        interactable_ = on;
        ApplyTint();
    }
    // Whether it is held down with the pointer over it.
    bool IsPressed() const { return pressed_ && inside_; }
    // Whether a game controller's focus is on it (UiSystem moves it with the d-pad).
    bool PadFocused() const { return padFocused_; }
    void SetPadFocused(bool on) { padFocused_ = on; }
    // Runs the listeners as a click would (interactable or not).
    void Click() { onClick.Invoke(); }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override {
        inside_ = false;
        ApplyTint();
    }
    void OnPointerEnter(const PointerEvent&) override {
        inside_ = true;
        ApplyTint();
    }

    static void Reflect(Fields<Button>& f);

private:
    Graphic* Target() const;
    void ApplyTint();
    bool interactable_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    bool armed_ = false;  // the current press came while interactable
    bool padFocused_ = false;
};

}  // namespace engine::ui
