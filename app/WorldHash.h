#pragma once
// A fingerprint of the world, for checks that the same seed and input play the same game
// (the "worldHash" of --state-out). Two runs that differ anywhere in what it reads
// (almost surely) give different hashes; runs that agree always give the same one, on
// any machine.
//
// It is FNV-1a, 64 bits (offset basis 0xcbf29ce484222325, prime 0x100000001b3), over
// this byte stream, every object of the scene not destroyed in creation order:
//   the object's name          its length as u32, then its bytes
//   its world position         x, y, z as f32
//   its rigid bodies           their count as u32, then, for each in component order:
//                              position x, y, z; rotation x, y, z, w; velocity x, y, z;
//                              angular velocity x, y, z (all f32)
// u32 is little-endian; f32 is the IEEE 754 bit pattern as a little-endian u32 (so
// 0 and -0 differ, as bits do). The text form is 16 lower-case hex digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace app {

// FNV-1a 64 over bytes added in order.
class Fnv1a64 {
public:
    static constexpr uint64_t OFFSET_BASIS = 0xcbf29ce484222325ull;
    static constexpr uint64_t PRIME = 0x100000001b3ull;

    void Byte(uint8_t b) {
        hash_ ^= b;
        hash_ *= PRIME;
    }
    void Bytes(std::string_view bytes) {
        for (char c : bytes) Byte(uint8_t(c));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
    }
    void F32(float v);
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = OFFSET_BASIS;
};

uint64_t WorldHash(const engine::Scene& scene);
// 16 lower-case hex digits.
std::string HashText(uint64_t hash);

}  // namespace app
