// Sequences: placement (append, join, insert, intervals, callbacks), loops, delays.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

using Sequences = TweenWorld;

TEST_F(Sequences, AppendJoinInsertIntervalAndCallbacksPlaceItemsOnTheTimeline) {
    float a = 0, b = 0, c = 0, d = 0;
    // Makes a tween that reads and writes a local float through references, so the floats must
    // outlive the sequence's last step. Linear easing makes each sample a plain fraction of the
    // time played.
    auto to = [&](float& v, float end, float seconds) {
        return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, seconds).SetEase(Ease::Linear);
    };
    std::vector<std::pair<std::string, float>> calls;
    auto at = [&](const char* name) {
        // The name is copied because the callback runs long after this call of `at` has returned
        // and its parameter is gone.
        return [&, name] { calls.push_back({name, float(scene.Time().time)}); };
    };
    Sequence s = tweens.NewSequence()
                     .Append(to(a, 1, 1.0f))                  // 0 - 1
                     .Join(to(b, 1, 0.5f))                    // 0 - 0.5
                     .AppendInterval(0.5f)                    // 1 - 1.5
                     .AppendCallback(at("after interval"))    // 1.5
                     .Append(to(c, 1, 0.5f).SetDelay(0.25f))  // delay becomes an offset: 1.75 - 2.25
                     .Insert(0.25f, to(d, 1, 0.5f))           // 0.25 - 0.75
                     .InsertCallback(0.0f, at("start"));
    // 1 + 0.5 + 0.25 of delay + 0.5. The joined and inserted tweens end earlier and add nothing,
    // and Insert does not move the point where the next Append would go.
    EXPECT_FLOAT_EQ(s.Duration(), 2.25f);
    struct Sample {
        float time, a, b, c, d;
    };
    const Sample samples[] = {
        {0.25f, 0.25f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0, 0.5f}, {1.0f, 1, 1, 0, 1},
        {1.75f, 1, 1, 0, 1},        {2.0f, 1, 1, 0.5f, 1},    {2.25f, 1, 1, 1, 1},
    };
    float now = 0.0f;
    for (const Sample& x : samples) {
        // Steps of 0.25 are exact in binary, so `now` lands on each sample time without drift.
        while (now < x.time) {
            Step(0.25f);
            now += 0.25f;
        }
        SCOPED_TRACE(x.time);
        EXPECT_FLOAT_EQ(a, x.a);
        EXPECT_FLOAT_EQ(b, x.b);
        EXPECT_FLOAT_EQ(c, x.c);
        EXPECT_FLOAT_EQ(d, x.d);
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "start");
    // Placed at 0, but the first update already moves the clock to 0.25 before the callback is
    // reached.
    EXPECT_FLOAT_EQ(calls[0].second, 0.25f) << "in the first update";
    EXPECT_EQ(calls[1].first, "after interval");
    EXPECT_FLOAT_EQ(calls[1].second, 1.5f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, RestartingLoopsPutNestedTweensBackAndDelaysRepeatEveryCycle) {
    // Two moves of the same value in a row: the second takes its start value when
    // reached; every new cycle puts both back (latest first), so the value restarts at 0.
    int cycles = 0;
    Sequence s = tweens.NewSequence()
                     .Append(ValueTo(4.0f, 0.5f).SetEase(Ease::Linear))
                     .Append(ValueTo(6.0f, 0.5f).SetEase(Ease::Linear))
                     .SetLoops(3)
                     .SetDelay(0.5f)
                     .OnStepComplete([&] { ++cycles; });
    // One cycle only: 0.5 of delay plus two tweens of 0.5. With three loops the whole run takes
    // 4.5 seconds, the time of the last sample.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    // Cycles begin at 0, 1.5 and 3. At 2.75 the second is 1.25 in, 0.75 past its delay, so the
    // second tween is half way from 4 to 6 and gives 5. At 3.5 the third has just ended its delay
    // and the value is still 0.
    const std::pair<float, float> samples[] = {
        {0.5f, 0.0f},  {0.75f, 2.0f}, {1.0f, 4.0f}, {1.25f, 5.0f},  // first cycle after its delay
        {1.75f, 0.0f},  // second cycle: waiting its delay again, put back
        {2.25f, 2.0f}, {2.75f, 5.0f}, {3.5f, 0.0f}, {4.0f, 4.0f},  {4.5f, 6.0f},
    };
    float now = 0.0f;
    for (auto [time, expected] : samples) {
        while (now < time) {
            Step(0.25f);
            now += 0.25f;
        }
        EXPECT_FLOAT_EQ(value, expected) << "at " << time;
    }
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, YoyoSequencesPlayBackwardAndTheirEaseBendsTheTimeline) {
    SceneNode& n = MakeNode();
    Sequence s = tweens.NewSequence()
                     .Append(tweens.LocalMoveX(n, 4.0f, 1.0f).SetEase(Ease::Linear))
                     .SetLoops(-1, LoopType::Yoyo)
                     .SetEase(Ease::InQuad);
    Step(0.5f);
    // The sequence's ease bends its position first: half way becomes 0.25, and the linear nested
    // tween then gives a quarter of 4.
    EXPECT_FLOAT_EQ(n.LocalPosition().x, 4.0f * 0.25f);
    Step(1.0f);  // half way through the backward cycle: the same curve backwards
    EXPECT_FLOAT_EQ(n.LocalPosition().x, 4.0f * 0.25f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(n.LocalPosition().x, 0.0f);
    // Two full cycles have brought the timeline back to its start, so the directional percentage
    // is 0 although two seconds have been played.
    EXPECT_FLOAT_EQ(s.ElapsedDirectionalPercentage(), 0.0f);
    Step(0.25f);
    // A third cycle runs forward again: 0.25 squared is 0.0625.
    EXPECT_FLOAT_EQ(n.LocalPosition().x, 4.0f * 0.0625f);
}

TEST_F(Sequences, ControlReachesTheSequenceNotItsNestedTweens) {
    SceneNode& n = MakeNode();
    int nestedCompletes = 0, nestedKills = 0, sequenceCompletes = 0;
    Tween nested =
        tweens.LocalMoveX(n, 2.0f, 1.0f).SetId("inner").OnComplete([&] { ++nestedCompletes; }).OnKill([&] {
            ++nestedKills;
        });
    Sequence s =
        tweens.NewSequence().Append(nested).AppendInterval(1.0f).SetId("outer").SetTarget(n).OnComplete(
            [&] { ++sequenceCompletes; });
    EXPECT_TRUE(nested.IsNested());
    EXPECT_EQ(tweens.Kill("inner"), 0) << "nested tweens are played by their sequence only";
    // Killing through the tween's own handle is ignored too. Otherwise the sequence would be left
    // with a hole in its timeline.
    nested.Kill();
    EXPECT_TRUE(nested.IsActive());
    // Only the sequence counts, through SetTarget. The nested tween moves the same node but is not
    // counted a second time.
    EXPECT_EQ(tweens.TweenCount(n), 1);
    Step(0.25f);
    // Jumps to the end from 0.25 s: the nested tween gets its final value and its own OnComplete,
    // then all are killed and the nested OnKill runs once.
    EXPECT_EQ(tweens.Complete("outer"), 1);
    EXPECT_EQ(n.LocalPosition().x, 2.0f);
    EXPECT_EQ(nestedCompletes, 1);
    EXPECT_EQ(sequenceCompletes, 1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(nested.IsActive()) << "killed with its sequence";
    EXPECT_EQ(nestedKills, 1);

    // Rewinding a sequence puts its tweens back and pauses it.
    SceneNode& m = MakeNode("M");
    Sequence r = tweens.NewSequence().Append(tweens.Scale(m, 2.0f, 0.5f)).Append(tweens.Scale(m, 3.0f, 0.5f));
    Step(0.25f, 3);
    // At 0.75 s the second scale tween is under way from 2 to 3. The exact value depends on the
    // default ease, so only the lower bound is checked.
    EXPECT_GT(m.LocalScale().x, 2.0f);
    // Both tweens have to be undone, the later one first. Undoing only the second would leave the
    // scale at 2.
    r.Rewind();
    EXPECT_EQ(m.LocalScale(), Vec3(1.0f));
    // A further step changes nothing, which shows that the rewound sequence is paused until
    // Restart.
    Step(0.25f);
    EXPECT_EQ(m.LocalScale(), Vec3(1.0f));
    r.Restart();
    Step(0.5f, 2);
    EXPECT_EQ(m.LocalScale(), Vec3(3.0f));
}

TEST_F(Sequences, BuildingRulesAndDestroyedNestedTargets) {
    testing_support::LogCapture capture;
    Tween running = ValueTo(1.0f, 1.0f);
    // This single step is what makes `running` unfit for a sequence: it has already begun on its
    // own.
    Step(FRAME);
    Sequence s = tweens.NewSequence().Append(running);
    EXPECT_FALSE(running.IsNested()) << "a tween that already ran stays on its own";
    EXPECT_TRUE(capture.Contains("only a tween that has not run yet can join a sequence"));
    Tween endless = ValueTo(2.0f, 0.5f).SetLoops(-1);
    s.Append(endless);
    // An endless item would give the sequence no end, and nothing could be appended after it.
    EXPECT_EQ(endless.Loops(), 1) << "an endless nested tween plays one cycle";
    s.Append(s);
    EXPECT_TRUE(capture.Contains("a sequence cannot contain itself"));

    // A nested tween whose node is destroyed is skipped; the sequence goes on.
    SceneNode& gone = MakeNode("Gone");
    SceneNode& kept = MakeNode("Kept");
    bool done = false;
    tweens.NewSequence()
        .Append(tweens.LocalMoveX(gone, 1.0f, 0.5f))
        .Join(tweens.LocalMoveX(kept, 1.0f, 0.5f))
        .OnComplete([&] { done = true; });
    Step(0.25f);
    scene.Destroy(gone.Object());
    // The first of these steps reaches the end at 0.5 s. The joined tween still arrives, and
    // OnComplete is called although its neighbour lost its node half way.
    Step(0.25f, 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(kept.LocalPosition().x, 1.0f);
}

}  // namespace
}  // namespace tween_tests
