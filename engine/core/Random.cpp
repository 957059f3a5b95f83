/*
 * Expands one 64-bit seed into four state words and derives every result from NextU32. Results
 * therefore depend on the order and number of draws: one extra call shifts everything after it.
 * Integer ranges and the point samplers retry, so their number of draws varies.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static inline uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

void RandomGenerator::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
    // An all-zero state would stay zero forever, as the update only XORs, shifts and rotates.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int RandomGenerator::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // 64 bits, because the full int range holds 2^32 values.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t v;
    // For a span of 6 the limit is 4294967292; the four draws above it would favour remainders 0
    // to 3.
    do {
        v = NextU32();
    } while (v >= limit);
    return int(int64_t(lo) + int64_t(v % span));
}

float RandomGenerator::Value() {
    // A float holds 24 bits exactly; scaling by 2^24 - 1 puts both ends within reach.
    return float(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float RandomGenerator::Range(float a, float b) {
    return a + (b - a) * Value();
}

Vec2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomGenerator::OnUnitSphere() {
    for (;;) {
        Vec3 p = InsideUnitSphere();
        float l = glm::length(p);
        if (l > 1e-4f) return p / l;
    }
}

}  // namespace engine
