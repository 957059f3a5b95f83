// Frame pacing by deadline: frames start on a fixed 1/fps grid; a late frame shortens
// the next wait instead of shifting every later frame, and a stall restarts the grid.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FramePacer.h"

namespace {

using Clock = engine::FramePacer::Clock;
using Ms = std::chrono::duration<double, std::milli>;

// Runs frames of the given work times (ms) through the pacer on a simulated clock and
// gives each frame's start, in ms from the first.
std::vector<double> Starts(const std::vector<double>& work, int fps) {
    engine::FramePacer pacer;
    const Clock::time_point t0{};
    Clock::time_point start = t0;
    std::vector<double> starts;
    for (double w : work) {
        starts.push_back(Ms(start - t0).count());
        Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(Ms(w));
        Clock::time_point next = pacer.Next(start, end, fps);
        start = next > end ? next : end;  // a deadline already past starts the frame at once
    }
    return starts;
}

TEST(FramePacer, FramesStartOnTheirTicks) {
    const double p = 1000.0 / 60.0;
    struct Case {
        const char* what;
        std::vector<double> work;
        std::vector<double> starts;
    };
    const Case cases[] = {
        {"steady frames", {5, 5, 5, 5}, {0, p, 2 * p, 3 * p}},
        // 20 ms overruns its tick: the next frame starts at once and the one after is back on the grid.
        {"a late frame does not push the next ones", {5, 20, 5, 5}, {0, p, p + 20, 3 * p}},
        // Frames 4 and 5 begin within microseconds of their ticks, never a millisecond late.
        {"work of any length up to the period", {16.6, 0.1, 9.3, 16.0, 1}, {0, p, 2 * p, 3 * p, 4 * p}},
        // 100 ms of stall: the grid starts again where the stall ended, no burst of frames.
        {"a stall restarts the grid", {5, 100, 5, 5}, {0, p, p + 100, 2 * p + 100}},
    };
    for (const Case& c : cases) {
        std::vector<double> got = Starts(c.work, 60);
        ASSERT_EQ(got.size(), c.starts.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.starts[i], 1e-3) << c.what << ", frame " << i;
    }
}

TEST(FramePacer, TicksDoNotDriftOverAMinute) {
    std::vector<double> work(3601, 2.0);
    std::vector<double> got = Starts(work, 60);
    EXPECT_NEAR(got.back(), 60000.0, 1e-3);
}

TEST(FramePacer, NoRateMeansNoWaitAndAChangedRateStartsANewGrid) {
    engine::FramePacer pacer;
    const Clock::time_point t0{};
    auto at = [&](double ms) { return t0 + std::chrono::duration_cast<Clock::duration>(Ms(ms)); };
    EXPECT_EQ(pacer.Next(at(0), at(3), 0), at(3));
    EXPECT_NEAR(Ms(pacer.Next(at(3), at(5), 60) - t0).count(), 3 + 1000.0 / 60, 1e-3);
    EXPECT_NEAR(Ms(pacer.Next(at(20), at(22), 30) - t0).count(), 20 + 1000.0 / 30, 1e-3);
}

}  // namespace
