#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/core/AnimationManager.h"
#include "game/core/RootManager.h"
#include "support/TestGame.h"

using game::AnimationManager;
using testing_support::TestGame;

class DelayedCalls : public ::testing::Test {
protected:
    TestGame g;
    AnimationManager& anim = g.Scene().CreateObject("Managers").AddComponent<AnimationManager>();
    std::vector<std::string> ran;
    std::function<void()> Note(std::string what) {
        return [this, what] { ran.push_back(what + "@" + std::to_string(g.Scene().Time().frameCount)); };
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

TEST_F(DelayedCalls, AFailingActionLogsTheSafeModeLineOnceAndLaterCallsStillRun) {
    anim.CallAfter([] { throw std::out_of_range("no key 'Enemy'"); }, 0.5f);
    anim.CallAfter(Note("later"), 1.0f);
    g.Step(61);
    EXPECT_EQ(g.Log().Count("<color=#EED202><b>AnimManager Safe Mode: </b></color> std::out_of_range: no key 'Enemy'"),
              1)
        << g.Log().All();
    EXPECT_EQ(ran, (std::vector<std::string>{"later@60"}));
}

TEST_F(DelayedCalls, CallsSurviveTheDestructionOfWhoeverScheduledThem) {
    auto& caller = g.Scene().CreateObject("Enemy");
    anim.CallAfter(Note("cleanup"), 0.5f);
    g.Scene().Destroy(caller);
    g.Step(31);
    EXPECT_EQ(ran.size(), 1u);
}
