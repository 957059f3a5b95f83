/*
 * Places, turns and colours one arrow at the screen border for the node it tracks. Update runs
 * Track, which projects the node through the main camera, starts a grow or shrink tween when its
 * visibility changes, then stores and applies the clamped place. Both tweens hang on isActive,
 * which turns false as soon as a shrink begins, not when it ends. SlideTo adjusts the result, so
 * it has to run after Update in a frame, because the next Track overwrites the place again.
 */
#include "game/ui/PointerArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderWorld.h"
#include "engine/tween/TweenManager.h"

namespace game {

namespace {
constexpr float DEG_PER_RAD = 57.29578f;

// Alpha is mixed too. BLACK and WHITE have alpha 1, so a translucent colour turns more solid:
// alpha 0.5 mixed 0.65 toward BLACK gives 0.825.
engine::Color Mix(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The clamp keeps the cast within 0 to 255. A full red channel in the label outline is 0.225 * 255
// = 57.375, stored as 57.
uint8_t Byte(float channel) {
    // Nearest integer with ties to even (the default rounding mode).
    return uint8_t(std::nearbyint(engine::Clamp01(channel) * 255.0f));
}
const engine::Color BLACK{0, 0, 0, 1};
const engine::Color WHITE{1, 1, 1, 1};
}  // namespace

PointerArrow::Colors PointerArrow::ColorsFor(engine::Color c) {
    Colors out;
    out.body = c;
    out.stroke = Mix(c, BLACK, 0.65f);
    out.label = Mix(c, WHITE, 0.975f);
    const engine::Color o = Mix(c, BLACK, 0.775f);
    out.labelOutline = {Byte(o.r), Byte(o.g), Byte(o.b), Byte(o.a)};
    return out;
}

PointerArrow::Placement PointerArrow::PlaceFor(engine::Vec3 s, int screenWidth, int screenHeight) {
    Placement p;
    // std::clamp needs its low bound not to exceed its high one, so the far limit never drops
    // below the margin: a width of 80 gives 50, not 30, and x is then always 50.
    const float maxX = std::max(EDGE_MARGIN, float(screenWidth) - EDGE_MARGIN);
    const float maxY = std::max(EDGE_MARGIN, float(screenHeight) - EDGE_MARGIN);
    p.position = {std::clamp(s.x, EDGE_MARGIN, maxX), std::clamp(s.y, EDGE_MARGIN, maxY)};
    p.angle = AngleTowards(s, p.position);
    return p;
}

float PointerArrow::AngleTowards(engine::Vec3 s, engine::Vec2 from) {
    engine::Vec3 d = s - engine::Vec3(from, 0.0f);
    const float length = glm::length(d);
    // A target exactly at the arrow gives a zero vector instead of a division by zero, and the
    // angle comes out as -90.
    d = length > 0.00001f ? d / length : engine::Vec3(0.0f);
    // Rounding can carry a normalised component a hair past ±1 (a target straight above
    // or below): clamped, the angle stays finite.
    const float up = std::clamp(d.y, -1.0f, 1.0f);
    float angle = std::acos(up) * DEG_PER_RAD;
    // acos yields only 0 to 180, so the sign of x picks the side: from (1870, 540) to (2100, 540)
    // up is 0, the angle 90, and it becomes -90 for the right.
    if (d.x >= 0.0f) angle = -angle;
    return angle;
}

// The depth test matters because a point behind the camera can still project to x and y within 0
// to 1.
bool PointerArrow::InView(engine::Vec3 v) {
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

void PointerArrow::Start() {
    mainCam = Scene().Render().MainCamera();
    const engine::Screen& screen = Scene().Service<engine::Screen>();
    screenSizeX = screen.Width();
    screenSizeY = screen.Height();
}

void PointerArrow::Update() {
    if (ownerObject)
        Track(*ownerObject);
    else
        ArrowDisappear();
}

void PointerArrow::SetOwner(engine::SceneNode* owner, engine::Color color) {
    if (!owner) return;
    // Set without a tween, as the arrow already has its shown scale. Left false, ArrowDisappear
    // would return early and an arrow whose target starts in view would never shrink.
    isActive = true;
    ownerObject = owner;
    ColorizePointerArrow(color);
    if (score) score->SetText("");
}

void PointerArrow::TrackObject() {
    if (ownerObject) Track(*ownerObject);
}

void PointerArrow::Track(engine::SceneNode& t) {
    if (!mainCam) mainCam = Scene().Render().MainCamera();
    if (!mainCam) return;
    const engine::Vec3 at = t.Position();
    if (IsTargetVisible(at))
        ArrowDisappear();
    else
        ArrowAppear();
    // Done for a visible target too, so the arrow keeps following while it shrinks.
    RotateAndSnapArrow(mainCam->WorldToScreenPoint(at));
}

bool PointerArrow::IsTargetVisible(engine::Vec3 targetPos) const {
    return mainCam && InView(mainCam->WorldToViewportPoint(targetPos));
}

void PointerArrow::ArrowAppear() {
    if (isActive) return;
    // The grow replaces a shrink still running, and the other way about: otherwise the
    // one begun first would finish last and leave the arrow shown over its enemy.
    Scene().Tweens().Kill(Node());
    Scene().Tweens().Scale(Node(), SHOWN_SCALE, SHOW_SECONDS).SetTarget(Node());
    isActive = true;
}

void PointerArrow::ArrowDisappear() {
    // Update comes here every frame while there is no owner; without this check the shrink would
    // restart each time.
    if (!isActive) return;
    Scene().Tweens().Kill(Node());
    Scene().Tweens().Scale(Node(), 0.0f, HIDE_SECONDS).SetTarget(Node());
    isActive = false;
}

void PointerArrow::RotateAndSnapArrow(engine::Vec3 s) {
    const Placement p = PlaceFor(s, screenSizeX, screenSizeY);
    // Kept so that SlideTo can work out the new angle from another place without projecting the
    // target again.
    aimedAt_ = s;
    placed_ = p.position;
    Node().SetPosition(engine::Vec3(p.position, 0.0f));
    if (!rotatingArrow) return;
    const engine::Vec3 e = rotatingArrow->LocalEulerAngles();
    rotatingArrow->SetLocalEulerAngles({e.x, e.y, p.angle});
}

void PointerArrow::SlideTo(engine::Vec2 position) {
    placed_ = position;
    Node().SetPosition(engine::Vec3(position, 0.0f));
    if (!rotatingArrow) return;
    const engine::Vec3 e = rotatingArrow->LocalEulerAngles();
    rotatingArrow->SetLocalEulerAngles({e.x, e.y, AngleTowards(aimedAt_, position)});
}

void PointerArrow::ColorizePointerArrow(engine::Color c) {
    const Colors colors = ColorsFor(c);
    if (score) {
        score->SetOutlineColorBytes(
            {colors.labelOutline[0], colors.labelOutline[1], colors.labelOutline[2], colors.labelOutline[3]});
        score->color = colors.label;
    }
    if (bgImage) bgImage->color = colors.body;
    if (stroke) stroke->color = colors.stroke;
}

}  // namespace game
