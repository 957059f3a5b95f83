/*
 * Turns pointer events into clicks and keeps the target graphic's tint in step with the button's
 * state. A press arms the button, a click uses that arming up and runs the listeners, and
 * disabling the component drops both press and arming. Changes to the pressed state end in
 * ApplyTint, which works out the color afresh.
 */
#include "engine/ui/Button.h"

#include "engine/core/TypeRegistry.h"

namespace engine::ui {

void Button::Reflect(Fields<Button>& f) {
    f.Add("onClick", &Button::onClick)
        .Add("interactable", &Button::interactable_)
        .Add("targetGraphic", &Button::targetGraphic)
        .Add("normalColor", &Button::normalColor)
        .Add("pressedColor", &Button::pressedColor)
        .Add("disabledColor", &Button::disabledColor)
        .Add("pressedScale", &Button::pressedScale);
}

Graphic* Button::Target() const {
    return targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
}

void Button::Awake() {
    // A bound call that cannot be made is a broken template: say so at once.
    for (const UiCall& c : onClick.calls) {
        SceneObject* o = c.target.Get();
        bool found = false;
        if (o)
            for (const auto& comp : o->Components())
                found |= comp->Type() && comp->Type()->FindMethod(c.method);
        if (!found)
            throw std::invalid_argument("the button '" + Object().Name() + "' is bound to a method '" +
                                        c.method + "' that " +
                                        (o ? "'" + o->Name() + "' does not have" : "has no object"));
    }
    ApplyTint();
}

void Button::ApplyTint() {
    if (Graphic* g = Target())
        g->SetTint(!interactable_ ? disabledColor : IsPressed() ? pressedColor : normalColor);
}

void Button::OnDisable() {
    // Disarms as well, so a press begun before the disabling cannot end in a click afterwards.
    pressed_ = inside_ = armed_ = false;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEvent&) {
    // Set before the early return, so a press on a button that is not interactable clears an older
    // arming. A press that acceptsPress refuses still shows as pressed.
    armed_ = interactable_ && (!acceptsPress || acceptsPress());
    if (!interactable_) return;
    pressed_ = inside_ = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
    // armed_ stays set here, since the click that needs it may still follow.
    pressed_ = inside_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    // Taken and cleared first, so one press gives at most one click whatever the checks below
    // decide.
    const bool armed = armed_;
    armed_ = false;
    if (!armed || !interactable_ || !IsActiveAndEnabled()) return;
    Click();
}

}  // namespace engine::ui
