#pragma once
#include <cstdint>

namespace engine {

// The game clock every timer reads. Times in seconds of game time.
struct GameClock {
    float deltaTime = 0.0f;          // this frame's game time (fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0.0f;  // this frame's duration before timeScale
    double time = 0.0;               // game time at the start of this frame's work
    double unscaledTime = 0.0;
    double fixedTime = 0.0;  // game time of the last fixed step
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;   // 0 pauses game time; fixed steps stop with it
    uint64_t frameCount = 0;  // frames begun so far; the first frame is 1
    int maxFixedStepsPerFrame = 5;
    bool inFixedStep = false;
};

}  // namespace engine
