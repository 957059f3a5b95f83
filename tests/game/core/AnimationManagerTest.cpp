/*
 * Checks that a scheduled action runs once, at the right frame, and that the record of its tag
 * stays correct through replacement, stopping and failure. The fixture owns a test game with one
 * manager in its scene; actions made by Note append their name and frame to a shared list, so one
 * comparison covers what ran, when and in which order. Time moves only when a test steps the game,
 * at 60 frames a second. Several tests also look into the manager's map of pending tagged calls,
 * which must be empty once nothing waits.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "game/GameTypes.h"
#include "game/core/AnimationManager.h"
#include "game/core/RootManager.h"
#include "support/TestGame.h"

using game::AnimationManager;
using testing_support::TestGame;

class DelayedCalls : public ::testing::Test {
protected:
    // Must stay declared before anim, whose initializer creates the manager in this game's scene.
    TestGame g;
    AnimationManager& anim = g.Scene().CreateObject("Managers").AddComponent<AnimationManager>();
    std::vector<std::string> ran;
    uint64_t origin = 0;  // frames are noted counted from here
    // The frame is read when the action runs, not when Note is called. The text is copied into the
    // action but the fixture is held by pointer, so a noted action may run only while the fixture
    // lives.
    std::function<void()> Note(std::string what) {
        return [this, what] {
            ran.push_back(what + "@" + std::to_string(g.Scene().Time().frameCount - origin));
        };
    }
};

TEST_F(DelayedCalls, RegistersItselfAndRunsOnceAfterTheDelay) {
    EXPECT_EQ(game::RootManager::animManager.Get(), &anim);
    anim.CallAfter(Note("a"), 2.0f);
    g.Step(119);
    EXPECT_TRUE(ran.empty());
    g.Step(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@120"}));
    g.Step(200);
    EXPECT_EQ(ran.size(), 1u);

    anim.CallAfter(Note("now"), 0.0f);
    EXPECT_EQ(ran.back(), "now@320") << "no delay runs inside CallAfter";
}

TEST_F(DelayedCalls, TagsReplaceAndStop) {
    anim.CallAfter(Note("a"), 1.0f, 7);
    g.Step(30);
    // Scheduled at frame 30, so due at 30 + 60 = 90. The call it replaces was due at 60; the 100
    // steps pass both frames.
    anim.CallAfter(Note("b"), 1.0f, 7);
    g.Step(100);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@90"})) << "the replaced call never runs";
    EXPECT_TRUE(anim.activeCoroutines.empty());

    ran.clear();
    anim.CallAfter(Note("c"), 1.0f, 7);
    EXPECT_EQ(anim.activeCoroutines.count(7), 1u);
    anim.StopCall(7);
    anim.StopCall(8);  // nothing pending under 8: nothing happens
    EXPECT_TRUE(anim.activeCoroutines.empty());
    g.Step(120);
    EXPECT_TRUE(ran.empty());

    anim.CallAfter(Note("d"), 0.0f, 3);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_TRUE(anim.activeCoroutines.empty()) << "a finished call leaves no entry behind";
}

TEST_F(DelayedCalls, AnActionReplacingItsOwnTagKeepsTheReplacementPending) {
    struct Case {
        const char* name;
        float replacementDelay;
        std::vector<std::string> ran;
        bool pendingAfterTheAction;
    };
    // With a one-second delay the replacement waits until frame 60 + 60 = 120 and holds the tag
    // meanwhile. With no delay it runs nested inside the first action, so b lands before "a done"
    // and nothing stays pending.
    const Case cases[] = {
        {"later", 1.0f, {"a@60", "a done@60", "b@120"}, true},
        {"at once", 0.0f, {"a@60", "b@60", "a done@60"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        // Moves the zero point, so the second case also counts from 0 although the scene has
        // already run 120 frames.
        origin = g.Scene().Time().frameCount;
        const float delay = c.replacementDelay;
        anim.CallAfter(
            [this, delay] {
                Note("a")();
                anim.CallAfter(Note("b"), delay, 7);
                Note("a done")();
            },
            1.0f, 7);
        g.Step(60);
        // The first action has ended by now. If its clean-up erased tag 7 without regard to whose
        // entry it is, StopCall could no longer find the replacement.
        EXPECT_EQ(anim.activeCoroutines.count(7), c.pendingAfterTheAction ? 1u : 0u)
            << "the replacement's entry outlives the call that made it";
        g.Step(60);
        EXPECT_EQ(ran, c.ran);
        EXPECT_TRUE(anim.activeCoroutines.empty());
        EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
    }

    // The kept entry is the live one: stopping the tag cancels the replacement.
    ran.clear();
    anim.CallAfter(
        [this] {
            Note("a")();
            anim.CallAfter(Note("b"), 1.0f, 7);
        },
        1.0f, 7);
    g.Step(60);
    anim.StopCall(7);
    g.Step(120);
    EXPECT_EQ(ran.size(), 1u) << "only the first action ran";
    EXPECT_TRUE(anim.activeCoroutines.empty());
}

TEST_F(DelayedCalls, AnActionStoppingItsOwnTagFinishesAndLeavesNothingBehind) {
    anim.CallAfter(
        [this] {
            Note("a")();
            anim.StopCall(7);
            Note("a done")();
        },
        1.0f, 7);
    // Due at frame 90, so tag 8 is still pending at the first check, after tag 7 has stopped
    // itself.
    anim.CallAfter(Note("other"), 1.5f, 8);
    g.Step(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@60", "a done@60"}));
    EXPECT_EQ(anim.activeCoroutines.count(7), 0u);
    EXPECT_EQ(anim.activeCoroutines.count(8), 1u) << "other tags are not touched";
    g.Step(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@60", "a done@60", "other@90"}));
    EXPECT_TRUE(anim.activeCoroutines.empty());
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
}

TEST_F(DelayedCalls, AFailingActionLogsTheSafeModeLineOnceAndLaterCallsStillRun) {
    anim.CallAfter([] { throw std::out_of_range("no key 'Enemy'"); }, 0.5f);
    anim.CallAfter(Note("later"), 1.0f);
    g.Step(61);
    EXPECT_EQ(g.Log().Count("<color=#EED202><b>AnimManager Safe Mode: </b></color> std::out_of_range: no key 'Enemy'"),
              1)
        << g.Log().All();
    EXPECT_EQ(ran, (std::vector<std::string>{"later@60"}));
}

TEST_F(DelayedCalls, AnActionIsKeptWholeUntilItRunsAndFreedAfter) {
    // A move-only action with its own state, tagged and untagged: it runs once on time
    // with what it captured, and what it holds goes when the call is done or stopped.
    auto owned = std::make_shared<int>(41);
    std::weak_ptr<int> watch = owned;
    // The unique_ptr makes this lambda move-only, so CallAfter has to take it without a copy.
    // Moving owned in leaves the action as the number's only owner, and watch then tells whether
    // the action still exists.
    anim.CallAfter(
        [this, held = std::make_unique<std::shared_ptr<int>>(std::move(owned))] {
            ran.push_back("held " + std::to_string(**held + 1));
        },
        0.5f, 3);
    anim.CallAfter([this, big = std::array<int, 64>{7}] { ran.push_back("big " + std::to_string(big[0])); },
                   0.25f);
    g.Step(15);
    EXPECT_EQ(ran, (std::vector<std::string>{"big 7"}));
    EXPECT_FALSE(watch.expired()) << "the pending action lost what it holds";
    g.Step(15);
    EXPECT_EQ(ran, (std::vector<std::string>{"big 7", "held 42"}));
    EXPECT_TRUE(watch.expired()) << "a finished call kept its action";

    auto stopped = std::make_shared<int>(0);
    watch = stopped;
    anim.CallAfter([this, s = std::move(stopped)] { ran.push_back("stopped"); }, 1.0f, 4);
    anim.StopCall(4);
    // Far short of the 60 frames the call would have waited, so the release must come from the
    // stop and not from the action having run.
    g.Step(2);
    EXPECT_TRUE(watch.expired()) << "a stopped call kept its action";
    g.Step(60);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(DelayedCalls, CallsSurviveTheDestructionOfWhoeverScheduledThem) {
    auto& caller = g.Scene().CreateObject("Enemy");
    anim.CallAfter(Note("cleanup"), 0.5f);
    g.Scene().Destroy(caller);
    g.Step(31);
    EXPECT_EQ(ran.size(), 1u);
}
