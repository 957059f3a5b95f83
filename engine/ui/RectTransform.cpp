/*
 * Computes an element's size and place from its parent's rectangle and keeps the scene node in
 * step with them. Sizes are worked out afresh up the parent chain, while the position lives in the
 * node. `Sync` compares the current anchor reference with the one it last recorded and shifts the
 * node by the difference. Position and screen queries therefore call `Sync` before they read the
 * node, and setters record what they wrote so that the next `Sync` does not mistake it for an
 * outside move.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine::ui {

void RectTransform::Reflect(Fields<RectTransform>& f) {
    f.Add("anchorMin", &RectTransform::anchorMin)
        .Add("anchorMax", &RectTransform::anchorMax)
        .Add("pivot", &RectTransform::pivot)
        .Add("sizeDelta", &RectTransform::sizeDelta)
        .Add("anchoredPosition", &RectTransform::anchoredPosition_);
}

// Looks only at the direct parent node; a parent without a layout rectangle ends the chain. The
// cached result holds while the parent node is the same and the reference still resolves,
// otherwise the component is looked up again.
RectTransform* RectTransform::ParentRect() const {
    SceneNode* p = Node().Parent();
    if (!p) return nullptr;
    if (p == parentNode_)
        if (RectTransform* r = parentRect_.Get()) return r;
    parentNode_ = p;
    parentRect_ = Ref<RectTransform>(p->Object().GetComponent<RectTransform>());
    return parentRect_.Get();
}

Vec2 RectTransform::Size() const {
    RectTransform* parent = ParentRect();
    Vec2 parentSize = parent ? parent->Size() : Vec2(0.0f);
    // In a parent 720 wide, anchors 0 to 1 with a `sizeDelta` of -40 give 680; equal anchors leave
    // just `sizeDelta`.
    return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

UiRect RectTransform::Rect() const {
    Vec2 s = Size();
    return {-pivot * s, (Vec2(1.0f) - pivot) * s};
}

Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return Vec2(0.0f);
    UiRect pr = parent->Rect();
    Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    // In a parent spanning -100 to 100, an anchor fraction of 0.75 gives -100 + 200 * 0.75 = 50.
    return pr.min + pr.Size() * anchor;
}

void RectTransform::Sync() const {
    SceneNode& node = Node();
    if (!ParentRect()) {
        // Without a layout parent the node's own place is the element's (a canvas, a
        // piece instantiated on its own); the authored anchored position waits for one.
        lastReference_ = Vec2(0.0f);
        lastLocal_ = node.LocalPosition();
        lastParent_ = node.Parent();
        lastWorld_ = node.Position();
        return;
    }
    Vec2 ref = AnchorReference();
    Vec3 local = node.LocalPosition();
    const SceneNode* parent = node.Parent();
    // The authored position is applied once, on the first sync with a layout parent, and replaces
    // the node's x and y but keeps its z. From then on the node holds the position.
    if (!placed_) {
        placed_ = true;
        local = Vec3(ref + anchoredPosition_, local.z);
        node.SetLocalPosition(local);
    } else if (ref != lastReference_) {
        // After a re-parent, the node tells which kind it was: one that kept the world
        // position leaves the element where it is on screen; one that kept the local
        // values keeps its offset from the anchors, as any change of the parent does.
        bool keepWhereItIs = parent != lastParent_ && (local != lastLocal_ || node.Position() == lastWorld_);
        if (!keepWhereItIs) {
            // If the reference goes from 100 to 150, a node at 90 moves to 140 and keeps its
            // offset of -10.
            local += Vec3(ref - lastReference_, 0.0f);
            node.SetLocalPosition(local);
        }
    }
    // Recorded even when nothing was shifted: a node moved by other code, with the reference
    // unchanged, simply has a new anchored position.
    lastReference_ = ref;
    lastLocal_ = local;
    lastParent_ = parent;
    lastWorld_ = node.Position();
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return Vec2(Node().LocalPosition()) - lastReference_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    Sync();
    Vec3 local = Node().LocalPosition();
    local.x = lastReference_.x + position.x;
    local.y = lastReference_.y + position.y;
    Node().SetLocalPosition(local);
    // Without this record, a re-parent that keeps the local values would look like one that kept
    // the world position, since `Sync` tests `local != lastLocal_`.
    lastLocal_ = local;
    lastWorld_ = Node().Position();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Must be read before the anchors change, because the offset is measured from the old
    // reference.
    Vec2 keep = AnchoredPosition();
    anchorMin = min;
    anchorMax = max;
    SetAnchoredPosition(keep);
}

void RectTransform::SetAnchorsFromPixelRect(const UiRect& pixels, Vec2 canvasPixels) {
    // The floor keeps a canvas of zero size from causing a division by zero. On a canvas 2400
    // high, pixels 120 to 2280 become anchors 0.05 to 0.95.
    Vec2 c = glm::max(canvasPixels, Vec2(1e-6f));
    SetAnchors(pixels.min / c, pixels.max / c);
}

void RectTransform::SetSize(Vec2 size) {
    RectTransform* parent = ParentRect();
    Vec2 parentSize = parent ? parent->Size() : Vec2(0.0f);
    // The inverse of `Size`: 680 wanted in a 720 parent with anchors 0 to 1 stores -40.
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Sync();
    UiRect r = Rect();
    const Mat4& m = Node().LocalToWorld();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UiRect RectTransform::ScreenRect() const {
    auto c = WorldCorners();
    // Starts from a real corner; starting from zero would stretch the result to the origin.
    UiRect out{Vec2(c[0]), Vec2(c[0])};
    for (const Vec3& p : c) {
        out.min = glm::min(out.min, Vec2(p));
        out.max = glm::max(out.max, Vec2(p));
    }
    return out;
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
    Sync();
    // The ray straight into the screen through the point, met with the element's plane.
    Mat4 inv = Node().WorldToLocal();
    Vec3 o = Vec3(inv * Vec4(screen, 0.0f, 1.0f));
    // The w of 0 leaves translation out, as this is a direction and not a point.
    Vec3 d = Vec3(inv * Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    // The ray runs along the element's plane. It meets it only if it already lies in it; otherwise
    // `local` is left unwritten.
    if (std::abs(d.z) < 1e-8f) {
        if (std::abs(o.z) > 1e-4f) return false;
        local = Vec2(o);
        return true;
    }
    float t = -o.z / d.z;
    local = Vec2(o + d * t);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenToLocal(screen, local) && Rect().Contains(local);
}

}  // namespace engine::ui
