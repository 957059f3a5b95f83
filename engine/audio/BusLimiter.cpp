#include "engine/audio/BusLimiter.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace engine {

BusLimiter::BusLimiter(int sampleRate, int channels) {
    Reset(sampleRate, channels);
}

void BusLimiter::Reset(int sampleRate, int channels) {
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = channels > 0 ? channels : 1;
    gain_ = 1.0f;
    history_.assign(size_t(std::max(1, lookAhead)), 1.0f);
}

void BusLimiter::Process(std::span<float> samples) {
    const size_t frames = samples.size() / size_t(channels_);
    if (frames == 0) return;
    const size_t ahead = size_t(std::max(1, lookAhead));
    if (history_.size() != ahead) history_.assign(ahead, 1.0f);
    // The gain each sample frame needs on its own.
    required_.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(samples[i * size_t(channels_) + size_t(c)]));
        required_[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // The least of what the next 2 × lookAhead frames need (a sliding minimum, backwards).
    target_.resize(frames);
    std::deque<size_t> window;
    for (size_t k = frames; k-- > 0;) {
        while (!window.empty() && required_[window.back()] >= required_[k]) window.pop_back();
        window.push_back(k);
        while (window.front() > k + 2 * ahead) window.pop_front();
        target_[k] = required_[window.front()];
    }
    // Smoothed over lookAhead frames (a running mean, reaching back into the last block),
    // released slowly, and never above what the frame itself needs.
    const float release = 1.0f - std::exp(-1.0f / (releaseSeconds * float(rate_)));
    double sum = 0.0;
    for (float h : history_) sum += h;
    size_t oldest = 0;  // history_ is a ring: the oldest target sits at `oldest`
    for (size_t i = 0; i < frames; ++i) {
        sum += double(target_[i]) - double(history_[oldest]);
        history_[oldest] = target_[i];
        oldest = (oldest + 1) % ahead;
        const float smoothed = float(sum / double(ahead));
        const float rising = gain_ + (1.0f - gain_) * release;
        gain_ = std::min({smoothed, rising, required_[i]});
        if (gain_ < 1.0f)
            for (int c = 0; c < channels_; ++c) samples[i * size_t(channels_) + size_t(c)] *= gain_;
    }
    // Keep the ring in time order for the next block.
    std::rotate(history_.begin(), history_.begin() + long(oldest), history_.end());
}

}  // namespace engine
