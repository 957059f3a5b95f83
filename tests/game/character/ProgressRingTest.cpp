/*
 * Follows the progress ring through its life: hidden at rest, popped in, swept from one angle to
 * another, then hidden again with its arc at 360. Some tests go through the character's
 * CharInteractor, which passes the request to the ring, others start the ring directly to choose
 * angles, callbacks and repeats. Time moves only when a test steps the game, so each check falls
 * at a known moment of the sweep.
 */
#include <gtest/gtest.h>

#include "game/character/CharInteractor.h"
#include "game/character/ProgressController.h"
#include "support/TestGame.h"

using game::ProgressController;

class ProgressRing : public ::testing::Test {
protected:
    ProgressRing() {
        auto& character = g.Scene().CreateObject("Character");
        interactor = &character.AddComponent<game::CharInteractor>();
        auto& ring = g.Scene().CreateObject("RadialProgress", &character);
        progress = &ring.AddComponent<ProgressController>();
        interactor->progressCircle = progress;
        // Gives the ring its first frame, after which it is hidden at scale 0, the state the tests
        // start from.
        g.Step();
    }
    bool Shown() const { return progress->Object().ActiveSelf(); }
    float Scale() const { return progress->Node().LocalScale().x; }

    testing_support::TestGame g;
    game::CharInteractor* interactor = nullptr;
    ProgressController* progress = nullptr;
};

TEST_F(ProgressRing, HiddenAtRestAndEndingAHiddenRingDoesNothing) {
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(progress->Arc(), 360.0f);
    interactor->EndProgress();
    g.Step(30);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(ProgressRing, ACountdownSweepsOnceThenHidesWithItsArcBackAtRest) {
    interactor->ShowProgress(3.0f);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(progress->Arc(), 360.0f);
    g.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(Scale(), 0.25f) << "popped in";
    g.StepSeconds(1.25f);
    EXPECT_NEAR(progress->Arc(), 180.0f, 1.0f) << "linear: half-way after 1.5 s";
    // Now 2.9 s into 3 s: about 12 degrees are left, so the ring is still visible. The next 0.15 s
    // carries it past the end.
    g.StepSeconds(1.4f);
    EXPECT_TRUE(Shown());
    EXPECT_GT(progress->Arc(), 0.0f);
    g.StepSeconds(0.15f);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(progress->Arc(), 360.0f);
    EXPECT_EQ(Scale(), 0.0f);
}

// A repeat count of 0 plays one cycle, the same as 1.
TEST_F(ProgressRing, RepeatsCallBackEveryCycleAndOnceAtTheEnd) {
    struct Case {
        int repeatTimes;
        int cycles;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatTimes);
        int every = 0, all = 0, everyAtAll = -1;
        // The callbacks refer to locals of this iteration, so the whole run has to finish before
        // the iteration ends. The end callback copies the cycle count it finds, which reveals the
        // order of the two.
        progress->StartProgress(
            1.0f, 90.0f, 30.0f, [&] { ++all, everyAtAll = every; }, [&] { ++every; }, c.repeatTimes);
        EXPECT_EQ(progress->Arc(), 90.0f);
        g.StepSeconds(0.5f);
        EXPECT_NEAR(progress->Arc(), 60.0f, 1.0f);
        // Stops 0.05 s after the last cycle: for three cycles, 0.5 + 2.55 = 3.05 s in all.
        g.StepSeconds(float(c.cycles) - 0.5f + 0.05f);
        EXPECT_EQ(every, c.cycles);
        EXPECT_EQ(all, 1);
        EXPECT_EQ(everyAtAll, c.cycles) << "the last cycle's callback comes first";
        EXPECT_FALSE(Shown());
        EXPECT_EQ(progress->Arc(), 360.0f);
    }
}

TEST_F(ProgressRing, EndingEarlyStopsTheSweepAndShrinksAway) {
    bool finished = false;
    progress->StartProgress(
        2.0f, 360.0f, 0.0f, [&] { finished = true; }, nullptr, 0);
    g.StepSeconds(1.0f);
    interactor->EndProgress();
    EXPECT_EQ(progress->Arc(), 360.0f);
    EXPECT_TRUE(Shown()) << "shrinking first";
    g.StepSeconds(0.25f);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Scale(), 0.0f);
    // In total 2.75 s have passed since the start, well beyond the 2 s the sweep would have taken.
    g.StepSeconds(1.5f);
    EXPECT_FALSE(finished) << "the stopped sweep never finishes";
    EXPECT_EQ(progress->Arc(), 360.0f);
}

TEST_F(ProgressRing, ASweepStartedInTheRingsFirstFrameIsNotHiddenByIt) {
    auto& ring = g.Scene().CreateObject("Fresh");
    auto& fresh = ring.AddComponent<ProgressController>();
    // Started before any step, so the ring's first frame finds a sweep already running. That frame
    // hides an idle ring, as in the fixture, but must leave this one visible.
    fresh.StartProgress(1.0f, 360.0f, 0.0f, nullptr, nullptr, 0);
    g.Step();
    EXPECT_TRUE(ring.ActiveSelf());
}
