#pragma once
// Paces a loop to a frame rate by deadline. Frame k starts on tick k of a fixed grid
// (first start + k / fps), so a late frame only shortens the wait before the next one
// instead of pushing every later frame back. A frame that ends more than a whole period
// behind its tick (a stall: a level's build, a debugger) starts the grid again from now,
// without a burst of catch-up frames.
#include <chrono>
#include <cstdint>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // When the next frame should start, given that the frame which started at
    // `frameStart` has just finished at `now`; `fps` 0 or less: at once (`now`).
    Clock::time_point Next(Clock::time_point frameStart, Clock::time_point now, int fps);
    // Forgets the grid (the next call starts a new one).
    void Reset() { started_ = false; }

    // Waits until `deadline`: sleeps most of the way, then yields the last fraction of a
    // millisecond, which a sleep alone overshoots. Returns at once for a past deadline.
    static void WaitUntil(Clock::time_point deadline);

private:
    bool started_ = false;
    int fps_ = 0;
    Clock::time_point gridStart_{};
    int64_t ticks_ = 0;
};

}  // namespace engine
