/*
 * Computes a wider framing while a sphere is out and mixes it into the play camera. Each
 * LateUpdate first advances the phase, then builds a box around what must be seen, turns it into a
 * centre and distance, damps both and hands the pose to the camera with a weight. The usual path
 * is Off, Casting, Holding, Returning and back to Off through Reset, which also removes the
 * overlay. KeepSphereInView stands apart from the phases and limits steering by the same widest
 * distance that LateUpdate may back off to.
 */
#include "game/camera/CastingView.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Scene.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

namespace game {

engine::Ref<CastingView> CastingView::active;

namespace {

// Feet a little below the node (the blob shadow), world units.
constexpr float FEET_BELOW = 0.3f;

// An S-curve with no slope at either end, so a blend starts and stops without a jerk: 0.25 gives
// about 0.16, 0.5 gives 0.5.
float Smooth(float w) {
    w = engine::Clamp01(w);
    return w * w * (3.0f - 2.0f * w);
}

ViewBox CharacterBox(engine::Vec3 feet, float scale) {
    return {feet.x - CastingView::CHARACTER_HALF_WIDTH * scale, feet.x + CastingView::CHARACTER_HALF_WIDTH * scale,
            feet.y - FEET_BELOW * scale, feet.y + CastingView::CHARACTER_TOP * scale};
}

engine::VirtualCamera* PlayCamera() {
    const CameraManager* cameras = RootManager::cameraManager.Get();
    return cameras ? cameras->PlayCamera() : nullptr;
}

// The distance along the view direction that shows every corner of `box` with the
// box's centre in the middle of the view.
float FitDistance(const ViewBox& box, engine::Quat rotation, float fieldOfView, float aspect, float margin) {
    // The field of view is the vertical angle; the horizontal half-extent follows from it through
    // the aspect ratio.
    const float tanV = std::tan(0.5f * fieldOfView * engine::DEG2RAD);
    const float tanH = tanV * aspect;
    const engine::Vec3 centre(0.5f * (box.left + box.right), 0.5f * (box.bottom + box.top), 0.0f);
    const engine::Quat toView = glm::inverse(rotation);
    float distance = 0.0f;
    for (float x : {box.left, box.right})
        for (float y : {box.bottom, box.top}) {
            // In view axes r.z is how much deeper than the centre a corner lies, so with a tilted
            // camera nearer corners ask for more distance. Untilted, with tanH 1, margin 1.15 and
            // a corner 2 to the side, the distance must be at least 2.3. The largest demand of the
            // four corners wins.
            const engine::Vec3 r = toView * (engine::Vec3(x, y, 0.0f) - centre);
            // |r.x| <= (r.z + d) tanH / margin, and the same for y.
            distance = std::max(distance, std::abs(r.x) * margin / tanH - r.z);
            distance = std::max(distance, std::abs(r.y) * margin / tanV - r.z);
        }
    return distance;
}

engine::CameraPose PoseAt(engine::Vec3 centre, float distance, engine::Quat rotation, float fieldOfView) {
    return {centre - rotation * engine::Vec3(0.0f, 0.0f, 1.0f) * distance, rotation, fieldOfView};
}

}  // namespace

// A default box is the point (0, 0), which would stay inside the union, so start from a real box
// as LateUpdate does with the character's.
void ViewBox::Add(const ViewBox& b) {
    left = std::min(left, b.left);
    right = std::max(right, b.right);
    bottom = std::min(bottom, b.bottom);
    top = std::max(top, b.top);
}

engine::CameraPose FitFraming(const ViewBox& box, engine::Quat rotation, float fieldOfView, float aspect,
                              float margin, float minDistance, float maxDistance) {
    // Needs minDistance no greater than maxDistance, as std::clamp requires. When the upper limit
    // applies, the box does not fit with its full margin.
    const float d =
        std::clamp(FitDistance(box, rotation, fieldOfView, aspect, margin), minDistance, maxDistance);
    const engine::Vec3 centre(0.5f * (box.left + box.right), 0.5f * (box.bottom + box.top), 0.0f);
    return PoseAt(centre, d, rotation, fieldOfView);
}

void CastingView::Awake() {
    active = this;
    framed_.reserve(16);  // a burst's catch, framed without growing the list
}

void CastingView::OnDestroy() {
    // Only the registered view clears the reference, so destroying an older one does not
    // unregister its successor.
    if (active.Raw() == this) active.Reset();
}

float CastingView::PlayDistance() const {
    const engine::VirtualCamera* camera = PlayCamera();
    const float d = camera ? glm::length(camera->followOffset) : 14.0f;
    // An offset of length 1 or less is not usable as a viewing distance and is replaced by 14, as
    // is a missing camera. The widest view is a multiple of this value.
    return d > 1.0f ? d : 14.0f;
}

float CastingView::Aspect() const {
    return Scene().Cameras().Aspect();
}

void CastingView::Reset() {
    phase_ = Phase::Off;
    // The damped centre and distance keep their old values; weight 0 makes the next cast replace
    // them outright.
    weight_ = 0.0f;
    framed_.clear();
    if (engine::VirtualCamera* camera = PlayCamera()) camera->ClearOverlay();
}

engine::Vec3 CastingView::KeepSphereInView(engine::Vec3 from, engine::Vec3 wanted, engine::Vec3 character,
                                           float radius) const {
    const engine::VirtualCamera* camera = PlayCamera();
    const float fov = camera ? camera->fieldOfView : 50.0f;
    const float widest = PlayDistance() * maxDistanceScale;
    const float tanV = std::tan(0.5f * fov * engine::DEG2RAD);
    // The full extent of the widest view, reduced by steerMargin. At distance 14, scale 2.2, field
    // of view 50 and margin 1.2 the height is about 23.9.
    const float width = 2.0f * widest * tanV * Aspect() / steerMargin;
    const float height = 2.0f * widest * tanV / steerMargin;
    const ViewBox body = CharacterBox(character, 1.0f);
    // The sphere and the character's box together no wider or taller than the
    // view; a coordinate already past its bound may only come back.
    const auto bound = [](float from, float wanted, float lo, float hi, float middle) {
        // The sphere is too big to fit beside the character, so both bounds collapse to the middle
        // and it may only move towards it.
        if (lo > hi) lo = hi = middle;
        // Including `from` in the range avoids a sudden pull. With hi at 36 and the sphere at 40,
        // a wish for 42 gives 40, and a wish for 38 gives 38.
        return std::clamp(wanted, std::min(lo, from), std::max(hi, from));
    };
    engine::Vec3 out = wanted;
    // The sphere's far edge and the character's opposite side may be at most `width` apart. With
    // the character at 0, width 40 and radius 3, x stays within -36.1 to 36.1.
    out.x = bound(from.x, wanted.x, body.right - width + radius, body.left + width - radius, character.x);
    out.y = bound(from.y, wanted.y, body.top - height + radius, body.bottom + height - radius,
                  0.5f * (body.bottom + body.top));
    return out;
}

void CastingView::LateUpdate() {
    const GameplayManager* gm = RootManager::gameplayManager.Get();
    engine::VirtualCamera* camera = PlayCamera();
    if (!gm || !camera || !gm->player || !gm->player->transform) {
        if (phase_ != Phase::Off) Reset();
        return;
    }
    bool burst = false;
    const engine::SceneObject* sphere = gm->PlayerSphere(burst);
    const float dt = Time().deltaTime;

    // A new sphere can interrupt Holding or Returning. The weight is left as it is, so the view
    // widens again from where it stands.
    if (sphere && (phase_ == Phase::Off || phase_ == Phase::Returning || phase_ == Phase::Holding)) {
        if (phase_ == Phase::Off) framed_.clear();
        phase_ = Phase::Casting;
        phaseTime_ = 0.0f;
        burstSeen_ = false;
    } else if (!sphere && phase_ == Phase::Casting) {
        // With nothing caught there is no throw to follow, so Holding is skipped.
        phase_ = framed_.empty() ? Phase::Returning : Phase::Holding;
        phaseTime_ = 0.0f;
        returnFrom_ = weight_;
    }
    if (phase_ == Phase::Off) return;
    phaseTime_ += dt;
    if (phase_ == Phase::Holding && phaseTime_ >= holdAfter) {
        phase_ = Phase::Returning;
        phaseTime_ = 0.0f;
        // A short cast may not have reached full weight, so the return scales down from the actual
        // value: from 0.6, half of easeOut leaves 0.3.
        returnFrom_ = weight_;
    }

    // What to keep in view.
    const engine::Vec3 feet = gm->player->transform->Position();
    ViewBox box = CharacterBox(feet, 1.0f);
    if (sphere) {
        const engine::Vec3 centre = sphere->Node().Position();
        const float reach = sphere->Node().LocalScale().x;
        const float shown = Cameras::ShownRadius(reach);
        box.Add({centre.x - shown, centre.x + shown, centre.y - shown, centre.y + shown});
        // The sphere has burst: its catch is what the throw will fling.
        if (burst && !burstSeen_) framed_.clear();
        for (const engine::Ref<Enemy>& e : gm->enemies) {
            const Enemy* enemy = e.Get();
            if (!enemy || GameplayManager::IsDead(*enemy)) continue;
            const engine::SceneNode& body = GameplayManager::BodyOf(*enemy);
            if (glm::distance(body.Position(), centre) > reach + reachMargin) continue;
            if (burst && !burstSeen_) framed_.push_back(e);
            box.Add(CharacterBox(body.Position(), body.LossyScale().y));
        }
        if (burst) burstSeen_ = true;
    }
    if (phase_ == Phase::Holding) {
        // Destroyed enemies must go before the loop dereferences the rest. IsDead is not asked
        // here, so a dead enemy stays framed while its object exists.
        std::erase_if(framed_, [](const engine::Ref<Enemy>& e) { return !e; });
        for (const engine::Ref<Enemy>& e : framed_) {
            const engine::SceneNode& body = GameplayManager::BodyOf(*e);
            box.Add(CharacterBox(body.Position(), body.LossyScale().y));
        }
    }

    // The camera's own pose is used, not the mixed one, so the widened framing does not feed back
    // into its own calculation.
    const engine::CameraPose play = camera->OwnPose();
    const float aspect = Aspect();
    const float nearest = PlayDistance();
    const float fitted = std::clamp(FitDistance(box, play.rotation, play.fieldOfView, aspect, margin), nearest,
                                    nearest * maxDistanceScale);
    engine::Vec3 centre(0.5f * (box.left + box.right), 0.5f * (box.bottom + box.top), 0.0f);
    // Too much to show at the widest: the character stays whole, the rest as it may.
    const ViewBox body = CharacterBox(feet, 1.0f);
    const float tanV = std::tan(0.5f * play.fieldOfView * engine::DEG2RAD);
    const float halfHeight = fitted * tanV / margin, halfWidth = halfHeight * aspect;
    // The body is whole when the centre lies between body.right - halfWidth and body.left +
    // halfWidth. With halfWidth 20 that is 19.1 either side of the character, so a box centre at
    // 25 is drawn back to 19.1. If the view is narrower than the body the two limits change
    // places, hence min and max.
    centre.x = std::clamp(centre.x, std::min(body.right - halfWidth, body.left + halfWidth),
                          std::max(body.right - halfWidth, body.left + halfWidth));
    centre.y = std::clamp(centre.y, std::min(body.top - halfHeight, body.bottom + halfHeight),
                          std::max(body.top - halfHeight, body.bottom + halfHeight));
    // Nothing of the framing is visible at weight 0, so it jumps straight to the target; damping
    // here would start from the previous cast's position.
    if (phase_ == Phase::Casting && weight_ <= 0.0f) {
        centre_ = centre;
        distance_ = fitted;
    } else {
        const float k = engine::DampingFactor(followDamping, dt);
        centre_ += (centre - centre_) * k;
        distance_ += (fitted - distance_) * k;
    }
    framing_ = PoseAt(centre_, distance_, play.rotation, play.fieldOfView);

    if (phase_ == Phase::Returning) {
        const float t = easeOut > 0.0f ? phaseTime_ / easeOut : 1.0f;
        weight_ = returnFrom_ * (1.0f - engine::Clamp01(t));
        // Leaving at once matters: going on would set the overlay again just after Reset cleared
        // it.
        if (t >= 1.0f) {
            Reset();
            return;
        }
    } else {
        // Holding also raises the weight, so a blend cut short by an early burst still completes.
        // An ease time of 0 switches at once and avoids the division.
        weight_ = easeIn > 0.0f ? std::min(1.0f, weight_ + dt / easeIn) : 1.0f;
    }
    // Only the value handed over is smoothed. weight_ stays linear, so each phase can continue
    // from where the last one left it.
    camera->SetOverlay(framing_, Smooth(weight_));
}

}  // namespace game
