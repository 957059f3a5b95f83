#pragma once
// Easing curves and loop kinds of the tween library.
//
// Every ease maps t = elapsed / duration in [0, 1] to a progress value that is 0 at
// t = 0 and 1 at t = 1 (Back and Elastic overshoot in between). The forms are the
// classic Penner equations; the In/Out/InOut forms of the powers use t^n, 1 - (1 - t)^n
// and a half of (2t)^n on the first half.
#include <cstdint>

#include "engine/core/Fields.h"

namespace engine {

enum class Ease : uint8_t {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InQuint = 13,
    OutQuint = 14,
    InOutQuint = 15,
    InExpo = 16,
    OutExpo = 17,
    InOutExpo = 18,
    InCirc = 19,
    OutCirc = 20,
    InOutCirc = 21,
    InElastic = 22,
    OutElastic = 23,
    InOutElastic = 24,
    InBack = 25,
    OutBack = 26,
    InOutBack = 27,
    InBounce = 28,
    OutBounce = 29,
    InOutBounce = 30,
};

// How a tween with several cycles plays them.
enum class LoopType : uint8_t {
    Restart = 0,      // every cycle replays the curve from the start value
    Yoyo = 1,         // odd cycles play the same curve backwards in time (back and forth)
    Incremental = 2,  // every completed cycle adds the change once more
};

// Back's overshoot and Elastic's amplitude (the same setting).
inline constexpr float DEFAULT_EASE_OVERSHOOT = 1.70158f;
// Elastic's period in seconds; 0 means 0.3 x duration (0.45 x duration for InOut).
inline constexpr float DEFAULT_EASE_PERIOD = 0.0f;

// The eased progress at t (0..1) of a tween lasting `duration` seconds (Elastic's
// period is in seconds, so the curve depends on it).
float EaseValue(Ease ease, float t, float duration = 1.0f,
                float overshootOrAmplitude = DEFAULT_EASE_OVERSHOOT, float period = DEFAULT_EASE_PERIOD);

}  // namespace engine

// Eases and loop kinds are written by name in data ("OutQuad", "Yoyo").
ORB_ENUM_NAMES(engine::Ease, {"Linear", engine::Ease::Linear}, {"InSine", engine::Ease::InSine},
               {"OutSine", engine::Ease::OutSine}, {"InOutSine", engine::Ease::InOutSine},
               {"InQuad", engine::Ease::InQuad}, {"OutQuad", engine::Ease::OutQuad},
               {"InOutQuad", engine::Ease::InOutQuad}, {"InCubic", engine::Ease::InCubic},
               {"OutCubic", engine::Ease::OutCubic}, {"InOutCubic", engine::Ease::InOutCubic},
               {"InQuart", engine::Ease::InQuart}, {"OutQuart", engine::Ease::OutQuart},
               {"InOutQuart", engine::Ease::InOutQuart}, {"InQuint", engine::Ease::InQuint},
               {"OutQuint", engine::Ease::OutQuint}, {"InOutQuint", engine::Ease::InOutQuint},
               {"InExpo", engine::Ease::InExpo}, {"OutExpo", engine::Ease::OutExpo},
               {"InOutExpo", engine::Ease::InOutExpo}, {"InCirc", engine::Ease::InCirc},
               {"OutCirc", engine::Ease::OutCirc}, {"InOutCirc", engine::Ease::InOutCirc},
               {"InElastic", engine::Ease::InElastic}, {"OutElastic", engine::Ease::OutElastic},
               {"InOutElastic", engine::Ease::InOutElastic}, {"InBack", engine::Ease::InBack},
               {"OutBack", engine::Ease::OutBack}, {"InOutBack", engine::Ease::InOutBack},
               {"InBounce", engine::Ease::InBounce}, {"OutBounce", engine::Ease::OutBounce},
               {"InOutBounce", engine::Ease::InOutBounce});
ORB_ENUM_NAMES(engine::LoopType, {"Restart", engine::LoopType::Restart}, {"Yoyo", engine::LoopType::Yoyo},
               {"Incremental", engine::LoopType::Incremental});
