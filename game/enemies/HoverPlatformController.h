#pragma once
// A floating platform an enemy may stand on. It hovers gently (a looping HoverTween
// set up in its template); PlatformFly(1) holds it still while its enemy winds up, any
// other value makes it shake and fly off to Y 10 over three seconds, after which it is
// gone. Once it has started to fly every further request is ignored.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class HoverPlatformController final : public engine::Component {
public:
    static constexpr float FLY_TO_Y = 10.0f;
    static constexpr float FLY_SECONDS = 3.0f;

    bool gone = false;

    void PlatformFly(int stop);

    static void Reflect(engine::Fields<HoverPlatformController>& f) {
        f.Add("gone", &HoverPlatformController::gone);
    }
};

// A gentle endless up-and-down of its node's local Y: from where it starts up by
// `amplitude` and back, `halfPeriod` seconds each way, starting `phase` (0…1) of the way
// into its first rise (so neighbours drift out of step). Stop() ends it where it is.
class HoverTween final : public engine::Component {
public:
    float amplitude = 0.15f;
    float halfPeriod = 1.4f;
    float phase = 0.0f;

    void Start() override;
    void Stop();
    bool Running() const { return running_; }

    static void Reflect(engine::Fields<HoverTween>& f) {
        f.Add("amplitude", &HoverTween::amplitude)
            .Add("halfPeriod", &HoverTween::halfPeriod)
            .Add("phase", &HoverTween::phase);
    }

private:
    bool running_ = false;
    bool stopped_ = false;
};

}  // namespace game
