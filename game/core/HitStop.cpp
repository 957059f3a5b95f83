#include "game/core/HitStop.h"

#include "engine/core/Scene.h"

namespace game {

engine::Ref<HitStop> HitStop::active;

void HitStop::Awake() {
    active = this;
}

void HitStop::OnDestroy() {
    End();
    if (active.Raw() == this) active.Reset();
}

void HitStop::Begin() {
    if (Scene().Time().timeScale <= 0.0f) return;  // paused: nothing to slow
    running_ = true;
    left_ = duration;
    begunFrame_ = Time().frameCount;
    Scene().SetTimeScale(slowScale);
}

void HitStop::End() {
    if (!running_) return;
    running_ = false;
    // A stopped clock belongs to the pause: it is left stopped.
    if (InScene() && Scene().Time().timeScale > 0.0f) Scene().SetTimeScale(1.0f);
}

void HitStop::Update() {
    if (!running_) return;
    // The frame that began it does not count: its time ran before the slowing.
    if (Time().frameCount == begunFrame_) return;
    if (Scene().Time().timeScale <= 0.0f) return;
    left_ -= Time().unscaledDeltaTime;
    if (left_ <= 0.0f) End();
}

}  // namespace game
