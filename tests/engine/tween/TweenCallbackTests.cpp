// Callbacks, from-tweens, relative tweens, destroyed targets and re-entrant use.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

using TweenCallbacks = TweenWorld;

TEST_F(TweenCallbacks, CallbacksRunInTheirOrderWithinOneUpdate) {
    Tween t = ValueTo(1.0f, 0.5f).SetDelay(0.25f).SetLoops(2);
    t.OnStart([&] { log.push_back("start " + std::to_string(value)); })
        .OnUpdate([&] { log.push_back("update " + std::to_string(value)); })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill " + std::to_string(t.IsActive())); });
    Step(0.25f);
    EXPECT_TRUE(log.empty()) << "nothing fires during the delay";
    // One update that ends the delay and runs past both cycles.
    Step(2.0f);
    const std::vector<std::string> expected = {"start 0.000000", "update 1.000000", "step",
                                               "step",           "complete",        "kill 0"};
    EXPECT_EQ(log, expected) << "start before the value moves, then update, steps, complete, kill";
}

TEST_F(TweenCallbacks, FromTweensJumpAtCreationAndEndAtTheValueTheyHad) {
    value = 3.0f;
    ValueTo(10.0f, 1.0f).From().SetDelay(1.0f).SetEase(Ease::Linear);
    EXPECT_EQ(value, 10.0f) << "jumps before any delay";
    Step(0.5f, 2);
    EXPECT_EQ(value, 10.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 6.5f);
    Step(0.5f);
    EXPECT_EQ(value, 3.0f);

    // From a given value to the end value; relative ends count from the current value.
    struct Case {
        const char* name;
        float start, from, end;
        bool relative;
        float atHalf, atEnd;
    };
    const Case cases[] = {
        {"from a value", 3.0f, 5.0f, 9.0f, false, 7.0f, 9.0f},
        {"from a value, relative end", 3.0f, 1.0f, 2.0f, true, 3.0f, 5.0f},
        {"relative from the end", 3.0f, -1.0f, 2.0f, true, 4.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = c.start;
        Tween t = ValueTo(c.end, 1.0f).SetEase(Ease::Linear).SetRelative(c.relative);
        if (c.from >= 0.0f) {
            t.From(c.from);
            EXPECT_EQ(value, c.from);
        } else {
            t.From();
            EXPECT_EQ(value, c.start + c.end);
        }
        Step(0.5f);
        EXPECT_FLOAT_EQ(value, c.atHalf);
        Step(0.5f);
        EXPECT_FLOAT_EQ(value, c.atEnd);
    }

    // A uniform scale from-value on a node's (vector) scale.
    SceneNode& node = MakeNode();
    tweens.Scale(node, 1.0f, 0.5f).From(0.8f);
    EXPECT_EQ(node.LocalScale(), Vec3(0.8f));
    Step(0.25f, 2);
    EXPECT_EQ(node.LocalScale(), Vec3(1.0f));
}

TEST_F(TweenCallbacks, ToTweensEveryValueTypeThroughItsGetterAndSetter) {
    Color color(0, 0, 0, 0);
    Vec2 v2(1, 1);
    Vec4 v4(0.0f);
    std::vector<float> seen;
    tweens.To([&] { return color; }, [&](Color c) { color = c; }, Color(1, 0.5f, 0, 1), 1.0f)
        .SetEase(Ease::Linear);
    tweens.To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(3, -1), 1.0f).SetEase(Ease::Linear);
    tweens.To([&] { return v4; }, [&](Vec4 v) { v4 = v; }, Vec4(4), 1.0f).SetEase(Ease::Linear).SetRelative();
    tweens.Value(10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(color, Color(0.5f, 0.25f, 0, 0.5f)) << "per channel";
    EXPECT_EQ(v2, Vec2(2, 0));
    EXPECT_EQ(v4, Vec4(2));
    EXPECT_EQ(seen, std::vector<float>{15.0f});
    Step(0.5f);
    EXPECT_EQ(color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(v4, Vec4(4));
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TweenCallbacks, RelativeEndsAndStartValuesAreReadWhenTheTweenStarts) {
    SceneNode& node = MakeNode("N", Vec3(1, 2, 3));
    tweens.LocalMove(node, Vec3(1, 0, 0), 0.5f).SetRelative().SetDelay(0.25f);
    node.SetLocalPosition(Vec3(5, 5, 5));  // moved before the tween starts
    Step(0.25f, 4);
    EXPECT_EQ(node.LocalPosition(), Vec3(6, 5, 5));
}

TEST_F(TweenCallbacks, DestroyedTargetKillsItsTweensSilentlyAtTheirNextUpdate) {
    SceneNode& node = MakeNode();
    SceneObject& owner = node.Object();
    int completes = 0, kills = 0;
    Tween move =
        tweens.LocalMoveX(node, 10.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    // A tween of a plain value that belongs to a component of the object.
    struct Part : Component {};
    Part& part = owner.AddComponent<Part>();
    Tween partTween = ValueTo(1.0f, 1.0f).SetTarget(part).OnKill([&] { ++kills; }).SetLoops(-1);
    partTween.Pause();  // paused tweens go with their target too
    Step(0.25f);
    scene.Destroy(owner);
    EXPECT_TRUE(move.IsActive()) << "killed at its next update, not inside Destroy";
    Step(0.25f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(partTween.IsActive());
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenCallbacks, CallbacksMayCreateCompleteAndKillTweensIncludingTheirOwn) {
    // A chain: each completion starts the next tween (as the game's collapse steps do).
    SceneNode& node = MakeNode();
    tweens.Scale(node, 2.0f, 0.25f).OnComplete([&] {
        log.push_back("first done");
        tweens.Scale(node, 3.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("second done");
        });
    });
    Step(0.25f);
    EXPECT_EQ(node.LocalScale(), Vec3(2.0f));
    EXPECT_EQ(log.size(), 1u) << "a tween made in a callback first advances next frame";
    Step(0.125f);
    EXPECT_FLOAT_EQ(node.LocalScale().x, 2.5f);
    Step(0.125f);
    EXPECT_EQ(log.back(), "second done");

    // A tween that kills every tween of its id, itself included, from its update.
    int updates = 0, kills = 0;
    for (int i = 0; i < 3; ++i) {
        ValueTo(1.0f, 1.0f).SetId("wave").OnUpdate([&] {
            ++updates;
            kills += tweens.Kill("wave");
        });
    }
    Step(FRAME);
    EXPECT_EQ(updates, 1) << "the first update killed the other two before they ran";
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(tweens.TweenCount("wave"), 0);

    // A kill callback that makes a new tween with the same id is not caught by the
    // kill that is running.
    ValueTo(1.0f, 1.0f).SetId(5).OnKill([&] { ValueTo(2.0f, 1.0f).SetId(5); });
    EXPECT_EQ(tweens.Kill(5), 1);
    EXPECT_EQ(tweens.TweenCount(5), 1);
    // And slots killed inside callbacks are reused safely afterwards.
    const size_t pool = tweens.PoolSize();
    for (int i = 0; i < 50; ++i) {
        ValueTo(1.0f, 0.0f).OnComplete([&] { ValueTo(1.0f, 0.0f); });
        Step(FRAME);
    }
    EXPECT_EQ(tweens.PoolSize(), pool);
}

TEST_F(TweenCallbacks, AnExceptionInACallbackIsLoggedAndTheTweenGoesOn) {
    testing_support::LogCapture capture;
    int updates = 0;
    Tween t = ValueTo(1.0f, 1.0f).SetId("risky").OnUpdate([&] {
        ++updates;
        throw std::runtime_error("boom");
    });
    Step(0.25f, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(capture.Count("exception in tween OnUpdate of \"risky\": boom"), 2);
    // A setter that throws ends its tween.
    tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("gone"); }, 1.0f, 1.0f);
    Step(0.25f);
    EXPECT_EQ(capture.Count("exception in tween update: gone"), 1);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

}  // namespace
}  // namespace tween_tests
