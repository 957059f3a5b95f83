/*
 * Makes a mono 16-bit sine to play, then cuts windows out of rendered samples and reduces each to
 * a level or a pitch. The windows are views into the caller's vector, which must outlive them and
 * keep its size. An empty window measures as 0.
 */
#include "support/AudioMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testing_support {

engine::Res<engine::AudioClip> SineClip(double hz, double seconds, double amplitude, int rate) {
    auto n = size_t(std::llround(seconds * rate));
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate)));
    return engine::Res<engine::AudioClip>(std::make_shared<engine::AudioClip>(rate, 1, std::move(s)),
                                          "test:sine");
}

std::span<const float> Window(const std::vector<float>& samples, size_t from, size_t to) {
    // Clamping the end first, then the start to it, keeps the length from wrapping below zero:
    // with 1000 samples, 1200 to 1500 becomes an empty window at 1000.
    to = std::min(to, samples.size());
    from = std::min(from, to);
    return std::span<const float>(samples.data() + from, to - from);
}

std::span<const float> Frames(const std::vector<float>& samples, int firstFrame, int lastFrame) {
    return Window(samples, size_t(firstFrame) * 735, size_t(lastFrame) * 735);
}

float Peak(std::span<const float> s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

float Rms(std::span<const float> s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return float(std::sqrt(sum / double(s.size())));
}

float ToneAmplitude(std::span<const float> s, double hz, int rate) {
    if (s.empty()) return 0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * double(i));
        im -= s[i] * std::sin(w * double(i));
    }
    // Using both sine and cosine makes the phase irrelevant. Over whole cycles a sine of amplitude
    // A sums to A * n / 2, hence the factor 2 / n.
    return float(2.0 * std::sqrt(re * re + im * im) / double(s.size()));
}

double ZeroCrossingHz(std::span<const float> s, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++count;
        }
    }
    if (count < 2) return 0;
    // N crossings enclose N - 1 periods: 101 crossings spread over 10000 samples at 44100 give 441
    // Hz.
    return double(count - 1) * rate / double(last - first);
}

}  // namespace testing_support
