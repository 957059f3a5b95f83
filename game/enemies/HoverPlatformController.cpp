/*
 * Keeps a platform swinging until it is told to hold still or to leave for good. Both requests
 * first end the swing and the node's other tweens, so nothing competes with the flight for the
 * node's height.
 */
#include "game/enemies/HoverPlatformController.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace game {

void HoverPlatformController::PlatformFly(int stop) {
    if (gone) return;
    engine::TweenManager& tweens = Scene().Tweens();
    // The swing targets the HoverTween itself, not the node, so the kill below would miss it.
    if (auto* hover = GetComponent<HoverTween>()) hover->Stop();
    tweens.Kill(Node());
    if (stop == 1) return;
    gone = true;
    tweens.ShakePosition(
        Node(), 15.0f,
        engine::ShakeOptions{
            .strength = 0.065f, .vibrato = 15, .randomness = 90.0f, .snapping = false, .fadeOut = false});
    engine::Ref<engine::SceneObject> self(Object());
    engine::Scene* scene = &Scene();
    tweens.MoveY(Node(), FLY_TO_Y, FLY_SECONDS)
        .SetEase(engine::Ease::InExpo)
        .SetTarget(Node())
        .OnComplete([scene, self] {
            if (self) scene->Destroy(*self);
        });
}

void HoverTween::Start() {
    // Stop() may come before the first frame; the flag then keeps the swing from starting at all.
    if (stopped_) return;
    running_ = true;
    engine::SceneNode& node = Node();
    const float base = node.LocalPosition().y;
    engine::Tween swing = Scene()
                              .Tweens()
                              .LocalMoveY(node, base + amplitude, halfPeriod)
                              .SetEase(engine::Ease::InOutSine)
                              .SetLoops(-1, engine::LoopType::Yoyo)
                              .SetTarget(*this);
    // Phase 0.5 with a half period of 1.4 starts 0.7 s into the rise.
    if (phase > 0.0f) swing.Goto(phase * halfPeriod, true);
}

void HoverTween::Stop() {
    stopped_ = true;
    if (!running_) return;
    running_ = false;
    Scene().Tweens().Kill(*this);
}

}  // namespace game
