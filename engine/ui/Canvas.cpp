/*
 * Ties a canvas to its scene's UiSystem and fits a root screen canvas to the screen. Awake looks
 * the system up, enabling and disabling register and unregister the canvas with it, and FitScreen
 * derives rectangle, position and scale from the system's screen size.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void Canvas::Reflect(Fields<Canvas>& f) {
    f.Add("renderMode", &Canvas::renderMode)
        .Add("sortOrder", &Canvas::sortOrder)
        .Add("referenceWidth", &Canvas::referenceWidth)
        .Add("faceCamera", &Canvas::faceCamera);
}

void Canvas::Awake() {
    system_ = &UiSystem::Of(Scene());
    (void)Rect();
    FitScreen();
}

void Canvas::OnEnable() {
    if (!system_) system_ = &UiSystem::Of(Scene());
    system_->Register(this);
}

void Canvas::OnDisable() {
    if (system_) system_->Unregister(this);
}

Canvas* Canvas::ParentCanvas() const {
    // The search starts one object up, so a canvas never finds itself.
    SceneObject* p = Object().Parent();
    return p ? p->GetComponentInParent<Canvas>() : nullptr;
}

RectTransform& Canvas::Rect() const {
    auto* r = GetComponent<RectTransform>();
    if (!r) throw std::logic_error("the canvas '" + Object().Name() + "' has no RectTransform");
    return *r;
}

float Canvas::ScaleFactor() const {
    if (renderMode == CanvasMode::WorldSpace) return 1.0f;
    // A nested screen canvas takes its parent's factor, whatever its own referenceWidth.
    if (const Canvas* parent = ParentCanvas()) return parent->ScaleFactor();
    Vec2 screen = system_ ? system_->ScreenSize() : Vec2(referenceWidth);
    // A screen 1080 pixels wide over a referenceWidth of 720 gives 1.5. With no system the
    // fallback above makes it 1.
    return referenceWidth > 0 ? screen.x / referenceWidth : 1.0f;
}

UiRect Canvas::PixelRect() const {
    if (renderMode == CanvasMode::ScreenSpace && system_) return {Vec2(0.0f), system_->ScreenSize()};
    auto* r = GetComponent<RectTransform>();
    return r ? UiRect{Vec2(0.0f), r->Size()} : UiRect{};
}

void Canvas::FitScreen() {
    if (renderMode != CanvasMode::ScreenSpace || !IsRoot() || !system_) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // Placed first: the canvas has no layout parent, so its own anchors never move it.
    rt->Sync();
    const Vec2 screen = system_->ScreenSize();
    const float s = ScaleFactor();
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    rt->pivot = Vec2(0.5f);
    // For a 1080 x 1920 screen and s = 1.5 this is 720 x 1280 units, which the node's scale brings
    // back to full pixels.
    rt->sizeDelta = screen / s;
    SceneNode& n = Node();
    const Vec3 pos(screen * 0.5f, 0.0f), scale(s, s, 1.0f);
    if (!n.Parent()) {
        // Written only on a difference, so a call with nothing changed leaves the node alone.
        if (n.LocalPosition() != pos || n.LocalScale() != scale || n.LocalRotation() != QuatIdentity())
            n.SetLocal(pos, QuatIdentity(), scale);
    } else if (n.Position() != pos || n.LossyScale() != scale) {
        n.SetPositionAndRotation(pos, QuatIdentity());
        Vec3 parentScale = n.Parent()->LossyScale();
        // Dividing cancels the parent's scale; the floor keeps a parent scaled to zero from
        // causing a division by zero.
        n.SetLocalScale(scale / glm::max(glm::abs(parentScale), Vec3(1e-6f)));
    }
}

}  // namespace engine::ui
