#pragma once
// The layout rectangle of an interface element. It sits on the element's scene
// object beside its node: the node's local position is the rectangle's pivot in the
// parent rectangle's space, and anchors tie the rectangle to its parent's.
//
// - anchorMin / anchorMax: fractions (0..1) of the parent rectangle; equal anchors
//   pin a point, different anchors stretch the element with its parent.
// - pivot: the point of the rectangle (fractions of its size) the node sits on, and
//   that rotation and scale turn about.
// - sizeDelta: the size beyond the anchors' span (the whole size when anchors meet).
// - anchored position: the pivot's offset from the anchor reference point (the point
//   between the anchors, taken at the pivot's fractions).
//
// Units are canvas units: pixels of the 720-wide reference for screen canvases.
// Moving the node (SetLocalPosition, tweens) moves the element; when the parent's
// rectangle changes (a new screen size, new anchors), the element keeps its anchored
// position. Layout is read at once: Rect() and the queries are always current.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas;

// An axis-aligned rectangle.
struct UiRect {
    Vec2 min{0.0f}, max{0.0f};
    static UiRect FromPosSize(Vec2 pos, Vec2 size) { return {pos, pos + size}; }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    void Awake() override { Sync(); }

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // Sets both anchors, keeping the anchored position.
    void SetAnchors(Vec2 min, Vec2 max);
    // The anchored stretch case: anchors from a pixel rectangle of a canvas `canvasPixels`
    // in size (a safe area), so that zero offsets make the element exactly that rectangle.
    void SetAnchorsFromPixelRect(const UiRect& pixels, Vec2 canvasPixels);
    // Makes the size `size` whatever the anchors (adjusts sizeDelta).
    void SetSize(Vec2 size);

    // Size in canvas units, and the rectangle in the element's own local space
    // (the pivot at the origin).
    Vec2 Size() const;
    UiRect Rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right. For
    // screen canvases world space is screen pixels (origin bottom-left).
    std::array<Vec3, 4> WorldCorners() const;
    // The axis-aligned screen rectangle that holds the element (screen canvases).
    UiRect ScreenRect() const;
    // Screen point to the element's local space (screen canvases); false when the
    // element's plane is edge-on.
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // The parent's layout rectangle, or nullptr at the top of a layout tree.
    RectTransform* ParentRect() const;
    // The anchor reference point in the parent's local space.
    Vec2 AnchorReference() const;
    // Brings the node in line with the anchors after the parent's rectangle changed.
    // Queries do it themselves; the interface runs it over every element once a frame.
    void Sync() const;
    void OnLayout() override { Sync(); }

    static void Reflect(Fields<RectTransform>& f);

private:
    Vec2 anchoredPosition_{0.0f};  // as authored; applied when the element is first placed
    mutable Vec2 lastReference_{0.0f};
    mutable Vec3 lastLocal_{0.0f};
    mutable Vec3 lastWorld_{0.0f};
    mutable const SceneNode* lastParent_ = nullptr;
    mutable bool placed_ = false;
    mutable const SceneNode* parentNode_ = nullptr;  // the parent's layout rectangle, looked up once
    mutable Ref<RectTransform> parentRect_;
};

}  // namespace engine::ui
