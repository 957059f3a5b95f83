/*
 * Hands out frame deadlines from a grid of ticks and waits for them. The grid starts with the
 * first frame, or anew when the rate changes, after Reset or after a stall.
 */
#include "engine/platform/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point frameStart, Clock::time_point now, int fps) {
    if (fps <= 0) {
        started_ = false;
        return now;
    }
    if (!started_ || fps != fps_) {
        started_ = true;
        fps_ = fps;
        gridStart_ = frameStart;
        ticks_ = 0;
    }
    // Ticks are counted from the grid's start, so a period's rounding does not add up.
    auto tick = [&](int64_t k) {
        return gridStart_ +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(k) / fps));
    };
    Clock::time_point next = tick(++ticks_);
    // The right side is one period. At 50 fps (20 ms), 15 ms late returns the past tick, so the
    // wait ends at once; 25 ms late restarts the grid.
    if (now - next > tick(1) - gridStart_) {
        gridStart_ = now;
        ticks_ = 0;
        return now;
    }
    return next;
}

void FramePacer::WaitUntil(Clock::time_point deadline) {
    constexpr auto SPIN = std::chrono::microseconds(400);
    if (Clock::now() + SPIN < deadline) std::this_thread::sleep_until(deadline - SPIN);
    while (Clock::now() < deadline) std::this_thread::yield();
}

}  // namespace engine
