// The limiter on the summed mix: what stays under the ceiling passes untouched, what
// would go over never does (also at a block's first sample), and the gain comes back
// once the loud part is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/BusLimiter.h"

namespace {

std::vector<float> Sine(double hz, double amplitude, size_t frames, int channels = 1) {
    std::vector<float> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / 44100.0));
    return out;
}

// Runs `samples` through `limiter` in blocks of `block` sample frames (a frame's mix).
void InBlocks(engine::BusLimiter& limiter, std::vector<float>& samples, size_t block, int channels = 1) {
    for (size_t at = 0; at < samples.size(); at += block * size_t(channels)) {
        const size_t n = std::min(block * size_t(channels), samples.size() - at);
        limiter.Process(std::span<float>(samples.data() + at, n));
    }
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = size_t(-1)) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

}  // namespace

TEST(BusLimiter, AMixUnderTheCeilingPassesUntouched) {
    for (int channels : {1, 2}) {
        engine::BusLimiter limiter(44100, channels);
        std::vector<float> s = Sine(440.0, 0.88, 44100, channels);  // -1.1 dBFS
        const std::vector<float> in = s;
        InBlocks(limiter, s, 735, channels);
        EXPECT_EQ(s, in) << channels << " channels";
        EXPECT_EQ(limiter.Gain(), 1.0f);
    }
}

TEST(BusLimiter, NothingPassesBeyondMinusOneDecibelAndTheGainComesBack) {
    const float ceiling = std::pow(10.0f, -1.0f / 20.0f);
    struct Case {
        double amplitude;
        size_t block;
        int channels;
    };
    for (const Case& c : {Case{1.6, 735, 1}, Case{3.0, 735, 2}, Case{1.2, 17, 1}, Case{2.0, 4096, 1}}) {
        SCOPED_TRACE(testing::Message() << c.amplitude << " in blocks of " << c.block);
        engine::BusLimiter limiter(44100, c.channels);
        // Half a second too loud, then a second at a quiet level.
        std::vector<float> s = Sine(220.0, c.amplitude, 22050, c.channels);
        const std::vector<float> quiet = Sine(220.0, 0.3, 44100, c.channels);
        s.insert(s.end(), quiet.begin(), quiet.end());
        InBlocks(limiter, s, c.block, c.channels);
        EXPECT_LE(Peak(s), ceiling);
        EXPECT_GT(Peak(s, 0, 22050 * size_t(c.channels)), 0.8f * ceiling) << "limited, not silenced";
        // Half a second into the quiet part the gain is all but back.
        EXPECT_NEAR(Peak(s, size_t(22050 + 22050) * size_t(c.channels)), 0.3f, 0.003f);
    }
}

TEST(BusLimiter, APeakOnABlocksFirstSampleIsHeldDownToo) {
    engine::BusLimiter limiter(44100, 1);
    std::vector<float> quiet(735, 0.1f);
    limiter.Process(quiet);
    std::vector<float> loud(735, 0.0f);
    loud[0] = 1.5f;
    loud[1] = -1.4f;
    limiter.Process(loud);
    EXPECT_LE(std::abs(loud[0]), 0.8913f);
    EXPECT_LE(std::abs(loud[1]), 0.8913f);
}
