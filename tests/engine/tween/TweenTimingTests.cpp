// Time: default ease, loops, delays, zero durations, time scales, elapsed percentages.
#include <gtest/gtest.h>

#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

using TweenTiming = TweenWorld;

TEST_F(TweenTiming, DefaultEaseIsOutQuadAndTweensAdvanceInGameTime) {
    Tween t = ValueTo(10.0f, 1.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 10.0f * 0.4375f);  // OutQuad(0.25) = -t(t - 2)
    // Paused game time pauses tweens.
    scene.SetTimeScale(0.0f);
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(value, 4.375f);
    scene.SetTimeScale(2.0f);
    Step(0.125f);
    EXPECT_FLOAT_EQ(value, 10.0f * 0.75f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(t.IsActive()) << "a completed tween is killed";

    Sequence s = tweens.NewSequence().Append(ValueTo(4.0f, 1.0f).SetEase(Ease::Linear));
    value = 0.0f;
    scene.SetTimeScale(1.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 1.0f) << "a sequence's own ease is linear";
    s.Kill();
}

TEST_F(TweenTiming, LoopsRestartYoyoAndIncrementalPlayTheirCycles) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        std::vector<std::pair<float, float>> samples;  // (time, value) over a 0 -> 10 tween of 1 s
        bool aliveAtEnd;
    };
    const Case cases[] = {
        {"restart",
         3,
         LoopType::Restart,
         Ease::Linear,
         {{0.25f, 2.5f}, {1.25f, 2.5f}, {2.75f, 7.5f}, {3.0f, 10.0f}},
         false},
        {"zero loops play once", 0, LoopType::Restart, Ease::Linear, {{0.5f, 5.0f}, {1.0f, 10.0f}}, false},
        {"yoyo even",
         2,
         LoopType::Yoyo,
         Ease::Linear,
         {{0.5f, 5.0f}, {1.25f, 7.5f}, {1.75f, 2.5f}, {2.0f, 0.0f}},
         false},
        {"yoyo odd", 3, LoopType::Yoyo, Ease::Linear, {{1.5f, 5.0f}, {2.25f, 2.5f}, {3.0f, 10.0f}}, false},
        // Backwards in time along the same eased curve: at 0.25 s into the backward
        // cycle the value is OutQuad(0.75), not 1 - OutQuad(0.25).
        {"yoyo keeps the curve", 2, LoopType::Yoyo, Ease::OutQuad, {{0.25f, 4.375f}, {1.25f, 9.375f}}, true},
        {"incremental",
         3,
         LoopType::Incremental,
         Ease::Linear,
         {{0.5f, 5.0f}, {1.5f, 15.0f}, {2.25f, 22.5f}, {3.0f, 30.0f}},
         false},
        {"endless", -1, LoopType::Restart, Ease::Linear, {{0.5f, 5.0f}, {100.25f, 2.5f}}, true},
        {"below -1 is endless", -5, LoopType::Yoyo, Ease::Linear, {{101.25f, 7.5f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0.0f;
        Tween t = ValueTo(10.0f, 1.0f).SetEase(c.ease).SetLoops(c.loops, c.type);
        float now = 0.0f;
        for (auto [time, expected] : c.samples) {
            while (now < time) {
                Step(0.25f);
                now += 0.25f;
            }
            EXPECT_NEAR(value, expected, 1e-4f) << "at " << time << " s";
        }
        EXPECT_EQ(t.IsActive(), c.aliveAtEnd);
        t.Kill();
    }
}

TEST_F(TweenTiming, StepCompleteFiresOncePerCycleCrossedEvenInOneUpdate) {
    int steps = 0, completes = 0;
    ValueTo(1.0f, 1.0f).SetLoops(4).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    Step(0.5f);
    EXPECT_EQ(steps, 0);
    Step(2.0f);  // 0.5 -> 2.5 crosses the ends of cycles 1 and 2
    EXPECT_EQ(steps, 2);
    Step(5.0f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTiming, DelayEndsOnTheFirstUpdatePastItAndTheExcessIsApplied) {
    int starts = 0;
    Tween t = ValueTo(1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Step(0.25f, 2);  // exactly 0.5 s accumulated: not strictly greater, still waiting
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(t.ElapsedPercentage(), 0.0f);
    value = 0.5f;  // the start value is read when the delay ends
    Step(0.25f);
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(value, 0.5f + 0.5f * 0.25f);
    // The delay is waited once, not before every cycle.
    Tween looped = ValueTo(1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).SetLoops(2);
    Step(0.25f);  // delay
    Step(0.5f);   // the first cycle's end
    EXPECT_EQ(looped.CompletedLoops(), 1);
    Step(0.25f);
    EXPECT_FLOAT_EQ(looped.ElapsedPercentage(), 0.5f) << "the second cycle starts without a delay";
}

TEST_F(TweenTiming, ZeroDurationJumpsToTheEndOnItsFirstUpdate) {
    bool completed = false;
    Tween t = ValueTo(7.0f, 0.0f).OnComplete([&] { completed = true; });
    EXPECT_EQ(value, 0.0f) << "nothing happens before the first update";
    scene.SetTimeScale(0.0f);  // even a frame of no time is an update
    Step(FRAME);
    EXPECT_EQ(value, 7.0f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, PerTweenTimeScaleAndUnscaledUpdate) {
    float slow = 0.0f, independent = 0.0f;
    tweens.To([&] { return slow; }, [&](float v) { slow = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetTimeScale(0.5f);
    tweens.To([&] { return independent; }, [&](float v) { independent = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    scene.SetTimeScale(0.0f);
    Step(0.25f);
    EXPECT_EQ(slow, 0.0f);
    EXPECT_FLOAT_EQ(independent, 0.25f) << "unscaled tweens run while game time is paused";
    scene.SetTimeScale(1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(slow, 0.25f);
    tweens.SetTimeScale(2.0f);
    Step(0.125f);
    EXPECT_FLOAT_EQ(slow, 0.375f);
    EXPECT_FLOAT_EQ(independent, 1.0f);
}

TEST_F(TweenTiming, ElapsedPercentageIsPerCycleAndDirectionalOnBackwardCycles) {
    Tween t = ValueTo(1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    struct Sample {
        float after, percentage, directional, overall;
    };
    // Frames of 0.25 s; `overall` is over all cycles, here endless, so per cycle.
    const Sample samples[] = {{0.25f, 0.25f, 0.25f, 0.25f},
                              {1.0f, 0.0f, 1.0f, 0.0f},  // start of the backward cycle
                              {1.25f, 0.25f, 0.75f, 0.25f},
                              {2.5f, 0.5f, 0.5f, 0.5f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        while (now < s.after) {
            Step(0.25f);
            now += 0.25f;
        }
        SCOPED_TRACE(s.after);
        EXPECT_FLOAT_EQ(t.ElapsedPercentage(), s.percentage);
        EXPECT_FLOAT_EQ(t.ElapsedDirectionalPercentage(), s.directional);
        EXPECT_FLOAT_EQ(t.ElapsedPercentage(true), s.overall);
    }
    Tween finite = ValueTo(1.0f, 1.0f).SetLoops(4);
    Step(0.25f, 6);
    EXPECT_FLOAT_EQ(finite.ElapsedPercentage(), 0.5f);
    EXPECT_FLOAT_EQ(finite.ElapsedPercentage(true), 1.5f / 4.0f);
    EXPECT_FLOAT_EQ(finite.Duration(true), 4.0f);
    EXPECT_EQ(t.Duration(true), -1.0f);
}

}  // namespace
}  // namespace tween_tests

namespace tween_tests {
// Sixty frames of 1/60 s sum to a hair under one second in floats; a one-second tween
// still completes on the sixtieth frame, as a player counting frames would expect.
TEST_F(TweenTiming, RoundDurationsCompleteOnTheirLastFrameAtSixtyFramesASecond) {
    struct Case {
        float seconds;
        int frames;
    };
    for (const Case c : {Case{1.0f, 60}, Case{0.3f, 18}, Case{2.9f, 174}, Case{0.5f, 30}}) {
        SCOPED_TRACE(c.seconds);
        int completed = 0;
        ValueTo(1.0f, c.seconds).OnComplete([&completed] { ++completed; });
        Step(FRAME, c.frames - 1);
        EXPECT_EQ(completed, 0);
        Step(FRAME);
        EXPECT_EQ(completed, 1);
    }
}
}  // namespace tween_tests
