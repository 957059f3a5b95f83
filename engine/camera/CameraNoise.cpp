#include "engine/camera/CameraNoise.h"

#include <cmath>

#include "engine/camera/PerlinNoise.h"

namespace engine {

namespace {

// Each layer reads its own stretch of the noise line, so channels and layers with the
// same frequency do not move in step.
float Channel(const std::vector<NoiseLayer>& layers, double time, int channel) {
    float sum = 0.0f;
    for (size_t i = 0; i < layers.size(); ++i) {
        // Whole-number starts: the wrap below then goes from one lattice point (value
        // 0.5) to another, so it never jumps. Wrapping keeps float precision over long runs.
        const double start = 37.0 * double(channel * 8 + int(i) + 1);
        const double at = std::fmod(time * double(layers[i].frequency), 4096.0) + start;
        sum += (PerlinNoise(float(at)) - 0.5f) * layers[i].amplitude;
    }
    return sum;
}

}  // namespace

CameraNoise::Offset CameraNoise::CurrentOffset() const {
    Offset out;
    if (!profile || amplitudeGain == 0.0f) return out;
    const NoiseProfile& p = *profile;
    out.position = Vec3(Channel(p.position.x, noiseTime_, 0), Channel(p.position.y, noiseTime_, 1),
                        Channel(p.position.z, noiseTime_, 2)) *
                   amplitudeGain;
    out.rotation = Vec3(Channel(p.rotation.x, noiseTime_, 3), Channel(p.rotation.y, noiseTime_, 4),
                        Channel(p.rotation.z, noiseTime_, 5)) *
                   amplitudeGain;
    return out;
}

}  // namespace engine
