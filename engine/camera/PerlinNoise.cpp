#include "engine/camera/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// A gradient in [-1, 1] for each lattice point, from an integer hash (no tables, no
// global state), so the noise is identical everywhere.
float Gradient(int32_t i) {
    uint32_t h = uint32_t(i) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    h *= 0xC2B2AE3Du;
    h ^= h >> 16;
    return float(h & 0xFFFFu) / 32767.5f - 1.0f;
}

float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

float PerlinNoise(float x) {
    const float cell = std::floor(x);
    const int32_t i = int32_t(cell);
    const float f = x - cell;
    const float a = Gradient(i) * f;
    const float b = Gradient(i + 1) * (f - 1.0f);
    // |a|, |b| <= 0.5 where they are blended most, so the sum stays in [-0.5, 0.5].
    return 0.5f + a + (b - a) * Fade(f);
}

}  // namespace engine
