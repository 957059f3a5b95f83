#pragma once
// A peak limiter for the summed mix: no sample leaves it beyond `ceiling` (linear, −1 dBFS
// by default), and a mix that stays below the ceiling passes untouched, so one sound
// heard alone keeps its level. It works on the blocks the mixer renders, without adding
// latency: the gain falls ahead of a peak within the block (over up to 2 × `lookAhead`
// samples, smoothed over `lookAhead`), rises back over `releaseSeconds`, and is clamped
// at every sample, so a peak at the very start of a block is held down too.
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

class BusLimiter {
public:
    explicit BusLimiter(int sampleRate = 44100, int channels = 1);

    float ceiling = 0.8855f;   // just under −1 dBFS (0.8913)
    int lookAhead = 48;        // sample frames (about 1 ms at 44.1 kHz)
    float releaseSeconds = 0.08f;

    void Reset(int sampleRate, int channels);
    // Limits interleaved samples in place.
    void Process(std::span<float> samples);
    // The gain of the last sample frame processed (1: untouched).
    float Gain() const { return gain_; }

private:
    int rate_ = 44100;
    int channels_ = 1;
    float gain_ = 1.0f;
    std::vector<float> required_, target_, history_;  // working space; history: the last targets
};

}  // namespace engine
