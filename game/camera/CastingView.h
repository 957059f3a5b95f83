#pragma once
// The casting view: while the player's sphere exists the play view widens to keep the
// character, the sphere (with all it can catch) and the enemies within its reach on
// screen. It frames the box around them from a point between them, backing the camera
// off (up to `maxDistanceScale` times the play distance) as the sphere travels or grows;
// after the burst it keeps the caught enemies in frame through their throw for
// `holdAfter` seconds, then blends back to the play view over `easeOut`.
//
// It does not take over the Default camera: the widened framing is mixed into what
// that camera shows (VirtualCamera::SetOverlay), so the camera's own framing, the play
// view, goes on exactly as before and CameraManager::InPlayView reads it whatever the
// casting view shows. The sphere's steering stops where the widest casting view could
// no longer show the character and the sphere's reach together (KeepSphereInView).
//
// On the CameraManager's object; works in LateUpdate, after the sphere has moved.
#include <algorithm>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace game {

class Enemy;

// A box in the side view's plane (z = 0), world units.
struct ViewBox {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    void Add(const ViewBox& b);
};

// The pose of a camera turned by `rotation` that shows `box` centred, with `margin`
// (a factor, 1 or more) around it: its distance along the view direction is the least
// that fits the box, but no less than `minDistance` and no more than `maxDistance`.
engine::CameraPose FitFraming(const ViewBox& box, engine::Quat rotation, float fieldOfView, float aspect,
                              float margin, float minDistance, float maxDistance);

class CastingView final : public engine::Component {
public:
    // The scene's casting view, set in Awake; none outside the game.
    static engine::Ref<CastingView> active;

    // Heights framed above a character's feet: its body with its bar and name.
    static constexpr float CHARACTER_TOP = 3.1f;
    static constexpr float CHARACTER_HALF_WIDTH = 0.9f;

    float maxDistanceScale = 2.2f;  // the widest view backs off this many times the play distance
    float margin = 1.15f;           // room left around the framed box
    float steerMargin = 1.2f;       // the steering's box is kept this much inside the widest view
    float reachMargin = 2.0f;       // enemies this far beyond the sphere's reach are framed too
    float followDamping = 0.35f;    // seconds for 99 % of a change of the framing to be caught up
    float easeIn = 0.3f;            // seconds to blend into the casting view
    float holdAfter = 1.0f;         // seconds the throw stays framed after the sphere is gone
    float easeOut = 0.9f;           // seconds to blend back to the play view

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Where the sphere may go when steered from `from` towards `wanted`: the character
    // (feet at `character`) and the sphere (`radius` about its centre) always fit the
    // widest casting view together. Unchanged when there is room; a sphere already
    // past the edge (the character moved) is not pulled back, only kept from going on.
    engine::Vec3 KeepSphereInView(engine::Vec3 from, engine::Vec3 wanted, engine::Vec3 character,
                                  float radius) const;
    // The share of the casting view in what the Default camera shows, 0 to 1.
    float Weight() const { return weight_; }
    // The framing mixed into the Default camera's (valid while Weight() > 0).
    const engine::CameraPose& Framing() const { return framing_; }

    static void Reflect(engine::Fields<CastingView>& f) {
        f.Add("maxDistanceScale", &CastingView::maxDistanceScale)
            .Add("margin", &CastingView::margin)
            .Add("steerMargin", &CastingView::steerMargin)
            .Add("reachMargin", &CastingView::reachMargin)
            .Add("followDamping", &CastingView::followDamping)
            .Add("easeIn", &CastingView::easeIn)
            .Add("holdAfter", &CastingView::holdAfter)
            .Add("easeOut", &CastingView::easeOut);
    }

private:
    // The play camera's distance to what it frames, and the widest view's.
    float PlayDistance() const;
    float Aspect() const;
    void Reset();

    enum class Phase { Off, Casting, Holding, Returning };
    Phase phase_ = Phase::Off;
    float weight_ = 0.0f;
    float phaseTime_ = 0.0f;      // seconds in the current phase
    float returnFrom_ = 1.0f;     // the weight the return started from
    bool burstSeen_ = false;      // the sphere has burst: its catch is remembered
    engine::Vec3 centre_{0.0f};   // the damped centre of the framed box
    float distance_ = 0.0f;       // the damped distance
    engine::CameraPose framing_;
    std::vector<engine::Ref<Enemy>> framed_;  // enemies framed at the burst, held through the throw
};

}  // namespace game
