/*
 * Keeps a clamped number and shows it by moving the anchors of a fill and a handle. Pointer input
 * runs the other way: a screen point becomes a share of the track, then a value that goes through
 * `SetValue`, so dragging and setting from code share the same clamping, redraw and notification.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Slider::Reflect(Fields<Slider>& f) {
    f.Add("minValue", &Slider::minValue)
        .Add("maxValue", &Slider::maxValue)
        .Add("wholeNumbers", &Slider::wholeNumbers)
        .Add("value", &Slider::value_)
        .Add("direction", &Slider::direction)
        .Add("fillRect", &Slider::fillRect)
        .Add("handleRect", &Slider::handleRect)
        .Add("interactable", &Slider::interactable)
        .Add("onValueChanged", &Slider::onValueChanged);
}

void Slider::Awake() {
    // The loaded value goes straight into the field, so it is brought into range here, without
    // telling listeners.
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // The limits may be given in either order; `std::clamp` needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares the stored results, not the argument: with a maximum of 10 and the value already
    // there, setting 12 reports nothing. The visuals are already updated when listeners run.
    if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero. Swapped limits work: from 10 to 0, a value of 7.5 gives
    // -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        // The other axis keeps the full 0 to 1 span. At t = 0.3 the fill covers 0 to 0.3, or 0.7
        // to 1 when reversed.
        Vec2 mn(0.0f), mx(1.0f);
        if (reversed)
            mn[axis] = 1.0f - t;
        else
            mx[axis] = t;
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 mn(0.0f), mx(1.0f);
        mn[axis] = mx[axis] = reversed ? 1.0f - t : t;
        handle->anchorMin = mn;
        handle->anchorMax = mx;
    }
}

void Slider::FollowPointer(Vec2 screen) {
    // Checked on each move too, so switching `interactable` off during a drag stops the value at
    // once.
    if (!interactable) return;
    // The track is the rectangle the fill (or handle) moves in.
    RectTransform* track = nullptr;
    // The parent is used because the anchors set in `UpdateVisuals` are fractions of its
    // rectangle.
    if (RectTransform* f = fillRect.Get()) track = f->ParentRect();
    if (!track)
        if (RectTransform* h = handleRect.Get()) track = h->ParentRect();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vec2 local;
    if (!track->ScreenToLocal(screen, local)) return;
    UiRect r = track->Rect();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    float size = r.Size()[axis];
    if (size <= 0) return;
    // On a track from -100 to 100, a local 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    // Points beyond the track give its nearer end.
    float t = Clamp01((local[axis] - r.min[axis]) / size);
    SetNormalizedValue(reversed ? 1.0f - t : t);
}

}  // namespace engine::ui
