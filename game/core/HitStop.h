#pragma once
// The hit-stop: a burst that catches someone slows game time to `slowScale` for
// `duration` seconds of real time (a few frames), so the catch lands with weight, then
// gives back normal speed. A pause during it ends it at once: the pause keeps normal
// speed to come back to, never the slowed one. While the clock is stopped (paused) the
// hit-stop neither counts nor touches it.
//
// On the object of the GameplayManager; the scene's one is `active`.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class HitStop final : public engine::Component {
public:
    static engine::Ref<HitStop> active;

    float slowScale = 0.12f;  // the game clock's speed while it lasts
    float duration = 0.1f;    // seconds of real time: six frames at 60 a second

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Slows the clock from now for `duration` (again from the start if it already runs).
    // Nothing while the clock is stopped.
    void Begin();
    // Ends a running hit-stop now and gives the clock back its normal speed.
    void End();
    bool Running() const { return running_; }

    static void Reflect(engine::Fields<HitStop>& f) {
        f.Add("slowScale", &HitStop::slowScale).Add("duration", &HitStop::duration);
    }

private:
    bool running_ = false;
    float left_ = 0.0f;
    uint64_t begunFrame_ = 0;
};

}  // namespace game
