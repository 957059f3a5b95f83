#pragma once
// Camera noise: a hand-held wobble or a shake laid over a virtual camera on the same
// object. Each channel (position x, y, z in world units, rotation x, y, z in degrees,
// both in the camera's own space) is a sum of Perlin layers, each contributing
// (noise − 0.5) × amplitude. The amplitude gain multiplies every layer (0 mutes the
// noise); the frequency gain scales how fast noise time runs (0 holds it still).
// Noise never moves the camera's node or its follow target, only what the brain shows.
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

struct NoiseLayer {
    float frequency = 1.0f;  // cycles per second of noise time
    float amplitude = 0.0f;  // peak-to-peak size: world units or degrees
    static void Reflect(Fields<NoiseLayer>& f) {
        f.Add("frequency", &NoiseLayer::frequency).Add("amplitude", &NoiseLayer::amplitude);
    }
};

struct NoiseChannels {
    std::vector<NoiseLayer> x, y, z;
    static void Reflect(Fields<NoiseChannels>& f) {
        f.Add("x", &NoiseChannels::x).Add("y", &NoiseChannels::y).Add("z", &NoiseChannels::z);
    }
};

// A noise profile: a settings record (type "NoiseProfile") shared by cameras.
struct NoiseProfile {
    NoiseChannels position;
    NoiseChannels rotation;
    static void Reflect(Fields<NoiseProfile>& f) {
        f.Add("position", &NoiseProfile::position).Add("rotation", &NoiseProfile::rotation);
    }
};

class CameraNoise final : public Component {
public:
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    Res<NoiseProfile> profile;

    struct Offset {
        Vec3 position{0.0f};  // camera space, world units
        Vec3 rotation{0.0f};  // Euler degrees, camera space
    };
    // The noise at the current noise time, with the gains applied.
    Offset CurrentOffset() const;
    double NoiseTime() const { return noiseTime_; }
    // Runs noise time on by `dt` × frequencyGain. Run by the camera system once a frame.
    void Advance(float dt) { noiseTime_ += double(dt) * double(frequencyGain); }

    static void Reflect(Fields<CameraNoise>& f) {
        f.Add("amplitudeGain", &CameraNoise::amplitudeGain)
            .Add("frequencyGain", &CameraNoise::frequencyGain)
            .Add("profile", &CameraNoise::profile);
    }

private:
    double noiseTime_ = 0.0;
};

}  // namespace engine
