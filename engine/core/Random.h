#pragma once
// The one seeded random source for all game randomness (xoshiro128**, seeded by
// splitmix64), so that a headless run is reproducible from its seed on any platform.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed_; }

    uint32_t NextU32();
    // Uniform integer in [minInclusive, maxInclusive]; returns min when max < min.
    int Range(int minInclusive, int maxInclusive);
    // Uniform float in [a, b].
    float Range(float a, float b);
    // Uniform float in [0, 1].
    float Value();
    bool Chance(float probability) { return Value() < probability; }
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();

private:
    uint64_t seed_ = 1;
    uint32_t s_[4]{};
};

}  // namespace engine
