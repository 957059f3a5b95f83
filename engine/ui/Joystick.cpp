#include "engine/ui/Joystick.h"

#include <cmath>

namespace engine::ui {

void Joystick::OnPointerDown(const PointerEvent& e) {
    dragging_ = true;
    Follow(e.position);
}

Vec2 Joystick::Travel() const {
    auto* rt = GetComponent<RectTransform>();
    Vec2 radius = rt ? rt->Size() * 0.5f : Vec2(0.0f);
    Vec2 handleRadius = handle ? handle->Size() * 0.5f : Vec2(0.0f);
    return glm::max(radius - handleRadius, Vec2(0.0f)) * handleRange;
}

void Joystick::Follow(Vec2 screen) {
    if (!dragging_) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 local;
    if (!rt->ScreenToLocal(screen, local)) return;
    const Vec2 travel = Travel();
    if (travel.x <= 0 || travel.y <= 0) return;
    // The handle stays under the finger up to the edge of its travel; that edge is
    // full deflection.
    Vec2 v = (local - rt->Rect().Center()) / travel;
    float m = glm::length(v);
    if (m > 1.0f) v /= m;
    // The handle shows the finger even inside the dead zone; the axes stay at 0 there.
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(v * travel);
    input_ = m < deadZone ? Vec2(0.0f) : v;
}

void Joystick::Reset() {
    dragging_ = false;
    input_ = Vec2(0.0f);
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(Vec2(0.0f));
}

}  // namespace engine::ui
