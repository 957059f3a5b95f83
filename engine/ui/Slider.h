#pragma once
// A slider: a value between `minValue` and `maxValue` shown by a fill rectangle that
// stretches from the start to the value, and an optional handle at the value. The
// player can press and drag it when it is interactable. Setting the value clamps it
// (and rounds it with `wholeNumbers`); listeners hear of real changes only.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

enum class SliderDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    bool interactable = true;
    UiEvent<float> onValueChanged;

    void Awake() override;

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a share of the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    // Puts the fill and handle where the value says (layout does it every frame).
    void UpdateVisuals();
    void OnLayout() override { UpdateVisuals(); }

    bool TakesDrag() const override { return interactable; }
    bool TakesPress() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override { FollowPointer(e.position); }
    void OnDrag(const PointerEvent& e) override { FollowPointer(e.position); }

    static void Reflect(Fields<Slider>& f);

private:
    float Clamp(float v) const;
    void FollowPointer(Vec2 screen);
    float value_ = 0;
};

}  // namespace engine::ui

ORB_ENUM_NAMES(engine::ui::SliderDirection, {"LeftToRight", engine::ui::SliderDirection::LeftToRight},
               {"RightToLeft", engine::ui::SliderDirection::RightToLeft},
               {"BottomToTop", engine::ui::SliderDirection::BottomToTop},
               {"TopToBottom", engine::ui::SliderDirection::TopToBottom});
