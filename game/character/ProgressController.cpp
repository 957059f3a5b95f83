/*
 * Animates the ring with two separate tweens: one on the node for its scale, one on the component
 * for its arc. Having different targets, they are killed separately in EndProgress. SetArc keeps
 * the value in arc_ and passes it to the material once Start has fetched that, so a sweep may
 * begin before Start.
 */
#include "game/character/ProgressController.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace game {

void ProgressController::Start() {
    if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) {
        fillMaterial_ = &sprite->GetMaterial();
        // Brings the material up to date with an arc that was set before it was known.
        fillMaterial_->SetFloat(ARC_PROPERTY, arc_);
    }
    // A sweep started in the ring's first frame, before this, keeps it shown.
    if (Scene().Tweens().IsTweening(*this)) return;
    Node().SetLocalScale(engine::Vec3(0.0f));
    Object().SetActive(false);
}

void ProgressController::SetArc(float degrees) {
    arc_ = degrees;
    if (fillMaterial_) fillMaterial_->SetFloat(ARC_PROPERTY, degrees);
}

void ProgressController::StartProgress(float duration, float from, float to,
                                       std::function<void()> doWhenAllFinish,
                                       std::function<void()> doWhenEveryRepeatFinish, int repeatTimes) {
    Object().SetActive(true);
    engine::TweenManager& tweens = Scene().Tweens();
    tweens.Scale(Node(), 0.25f, 0.25f).SetEase(engine::Ease::OutBounce);
    SetArc(from);
    tweens.To([this] { return arc_; }, [this](float v) { SetArc(v); }, to, duration)
        .From(from)
        .SetEase(engine::Ease::Linear)
        .SetLoops(repeatTimes, engine::LoopType::Restart)
        .SetTarget(*this)
        .OnStepComplete([every = std::move(doWhenEveryRepeatFinish)] {
            if (every) every();
        })
        .OnComplete([this, all = std::move(doWhenAllFinish)] {
            if (all) all();
            Node().SetLocalScale(engine::Vec3(0.0f));
            SetArc(ARC_REST);
            Object().SetActive(false);
        });
}

void ProgressController::EndProgress() {
    // The object stays active while it shrinks, so a second call within those 0.25 s starts the
    // shrink anew.
    if (!Object().ActiveSelf()) return;
    engine::TweenManager& tweens = Scene().Tweens();
    tweens.Kill(*this);
    SetArc(ARC_REST);
    // Stops a pop-in that is still running; otherwise two tweens would drive the same scale.
    tweens.Kill(Node());
    tweens.Scale(Node(), 0.0f, 0.25f).OnComplete([this] { Object().SetActive(false); });
}

}  // namespace game
