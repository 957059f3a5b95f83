#pragma once
// Short vibration pulses the game asks for (a hit, a burst). The platform gives it the
// device that plays them: a game controller's rumble where one is open, the phone's
// vibrator (SDL's haptic device) otherwise; with neither (headless, most desktops) a
// pulse does nothing. Every pulse asked for is counted, played or not.
#include <functional>

#include "engine/core/Scene.h"

namespace engine {

class Haptics final : public SceneService {
public:
    explicit Haptics(Scene&) {}

    // What plays a pulse: strength 0..1 for `milliseconds`; returns whether it was played.
    using Device = std::function<bool(float strength, int milliseconds)>;
    void SetDevice(Device device) { device_ = std::move(device); }

    // A pulse of `strength` (0..1) for `seconds`.
    void Pulse(float strength, float seconds);
    int PulsesAsked() const { return asked_; }
    int PulsesPlayed() const { return played_; }

private:
    Device device_;
    int asked_ = 0, played_ = 0;
};

}  // namespace engine
