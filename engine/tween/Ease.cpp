/*
 * Turns a tween's time fraction into eased progress, without keeping any state. EaseValue picks
 * the formula: most curves are computed in its switch, while bounce and elastic go to the helpers
 * above it. Time is not clamped in general; the exponential and elastic curves pin their own ends.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float HALF_PI = 1.57079632679489661923f;
constexpr float TWO_PI = 6.28318530717958647692f;

// Four parabolas of equal steepness (7.5625 is 2.75 squared) that meet at height 1, with low
// points at 0, 0.75, 0.9375 and 0.984375. For t = 0.5 the second applies: t becomes about -0.0455,
// giving 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// OutBounce turned around in both time and value: at t = 0.5 it gives 1 - 0.7656 = 0.2344.
float InBounce(float t) {
    return 1.0f - OutBounce(1.0f - t);
}

// Amplitude a and the phase shift s of an elastic curve with period p (seconds).
void ElasticShape(float& a, float p, float& s) {
    // A wave lower than 1 could not span the whole change, and asin(1 / a) would have no value, so
    // the amplitude is raised to 1, whose shift is a quarter period.
    if (a < 1.0f) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        // Chosen so that a * sin(s * TWO_PI / p) is 1, which makes the wave meet the curve's end
        // value. With a = 1.70158 and p = 0.3, s is about 0.03.
        s = p / TWO_PI * std::asin(1.0f / a);
    }
}

float InElastic(float t, float d, float a, float p) {
    // The ends are returned exactly, since the decaying wave is small but not zero at its far end.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (p == 0.0f) p = d * 0.3f;
    float s;
    ElasticShape(a, p, s);
    // Time now runs from -1 to 0, so the envelope grows from 1/1024 to 1.
    t -= 1.0f;
    return -(a * std::exp2(10.0f * t) * std::sin((t * d - s) * TWO_PI / p));
}

float OutElastic(float t, float d, float a, float p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (p == 0.0f) p = d * 0.3f;
    float s;
    ElasticShape(a, p, s);
    return a * std::exp2(-10.0f * t) * std::sin((t * d - s) * TWO_PI / p) + 1.0f;
}

float InOutElastic(float t, float d, float a, float p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (p == 0.0f) p = d * 0.45f;
    float s;
    ElasticShape(a, p, s);
    // Penner's form runs t over two halves: 0..1 the in half, 1..2 the out half.
    t = t * 2.0f - 1.0f;
    // Both halves give 0.5 at t = 0, so the curve has no jump in the middle.
    if (t < 0.0f) return -0.5f * (a * std::exp2(10.0f * t) * std::sin((t * d - s) * TWO_PI / p));
    return a * std::exp2(-10.0f * t) * std::sin((t * d - s) * TWO_PI / p) * 0.5f + 1.0f;
}

}  // namespace

// `o` is read only by Back and Elastic, `d` and `p` only by Elastic.
float EaseValue(Ease ease, float t, float d, float o, float p) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * HALF_PI);
        case Ease::OutSine:
            return std::sin(t * HALF_PI);
        case Ease::InOutSine:
            return -0.5f * (std::cos(PI * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            // The second half mirrors the first, with t now twice the time left: 0.75 becomes 0.5,
            // giving 1 - 0.125 = 0.875. The higher powers below do the same.
            t = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * t * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1.0f;
            // An odd power keeps the minus sign of t - 1, so 1 is added; the even power in
            // OutQuart loses it and is subtracted from 1.
            return t * t * t + 1.0f;
        case Ease::InOutCubic:
            if (t < 0.5f) return 4.0f * t * t * t;
            t = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * t * t * t;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1.0f;
            return 1.0f - t * t * t * t;
        case Ease::InOutQuart:
            if (t < 0.5f) return 8.0f * t * t * t * t;
            t = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * t * t * t * t;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1.0f;
            return t * t * t * t * t + 1.0f;
        case Ease::InOutQuint:
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            t = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * t * t * t * t * t;
        case Ease::InExpo:
            // The power alone would give 1/1024 at t = 0, hence the fixed ends.
            return t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : std::exp2(10.0f * (t - 1.0f)));
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : 1.0f - std::exp2(-10.0f * t));
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InCirc:
            // The floor of 0 keeps a t slightly past 1 from yielding NaN.
            return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
        case Ease::OutCirc:
            t -= 1.0f;
            return std::sqrt(std::fmax(0.0f, 1.0f - t * t));
        case Ease::InOutCirc:
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) + 1.0f);
        case Ease::InElastic:
            return InElastic(t, d, o, p);
        case Ease::OutElastic:
            return OutElastic(t, d, o, p);
        case Ease::InOutElastic:
            return InOutElastic(t, d, o, p);
        case Ease::InBack:
            // Dips below 0 before rising: with o = 1.70158, t = 0.5 gives about -0.088.
            return t * t * ((o + 1.0f) * t - o);
        case Ease::OutBack:
            t -= 1.0f;
            return t * t * ((o + 1.0f) * t + o) + 1.0f;
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the overshoot is enlarged to stay noticeable.
            const float s = o * 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
            t -= 2.0f;
            return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
        }
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half plays a full bounce at double speed and half height: t = 0.25 gives 0.2344
            // / 2 = 0.1172.
            if (t < 0.5f) return InBounce(t * 2.0f) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enum, which plays as linear.
    return t;
}

}  // namespace engine
