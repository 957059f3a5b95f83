/*
 * Drives coroutine routines and named invocations of a component through a stepped game and checks
 * when they run, stop and fail. The Runner component writes what happens to it into its log,
 * mostly with the frame number, and the tests compare that log with the scene's count of running
 * routines. StartRoutine runs a routine up to its first wait at once; later parts run inside Step.
 * The expected frame numbers rest on steps of 1/60 s. A Runner whose object was destroyed must not
 * be read after the next step, so those cases check the scene's count alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "support/TestGame.h"

using testing_support::TestGame;

namespace {

class Runner : public engine::Component {
public:
    std::vector<std::string> log;
    // Started at frame 1, it logs begin@1 inside the call, frame@2 after one step and seconds@32
    // once the half second is over.
    engine::Routine Waits() {
        log.push_back("begin@" + std::to_string(Time().frameCount));
        co_await engine::NextFrame{};
        log.push_back("frame@" + std::to_string(Time().frameCount));
        co_await engine::Seconds{0.5f};
        log.push_back("seconds@" + std::to_string(Time().frameCount));
    }
    // The co_return is what makes this a coroutine although it waits for nothing.
    engine::Routine NoWait() {
        log.push_back("nowait");
        co_return;
    }
    // Logs before it waits, so StartRoutine followed by n steps leaves n + 1 ticks in the log.
    engine::Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await engine::NextFrame{};
        }
    }
    // Ticks every frame; on the second tick it runs `stopSelf`, then notes that the
    // rest of that resume still ran.
    std::function<void(Runner&)> stopSelf;
    // Filled with what StartRoutine returns, so it is not set yet while a routine runs to its
    // first wait.
    engine::RoutineHandle self;
    int ticks = 0;
    // Waits before the first tick, which gives the test time to store the handle in `self`. The
    // test for exactly 2 makes the stop run once; a routine that wrongly went on would show as
    // further ticks.
    engine::Routine StopsItself() {
        for (;;) {
            co_await engine::NextFrame{};
            log.push_back("tick");
            if (++ticks == 2) {
                stopSelf(*this);
                log.push_back("after stop");
            }
        }
    }
    // Its wait condition stops it and answers "go on": it must not go on.
    engine::Routine StopsItselfWhileAsked() {
        // Stopping by handle from in here works only if the condition is first asked after
        // StartRoutine has returned and `self` is stored.
        co_await engine::WaitUntil{[this] {
            stopSelf(*this);
            log.push_back("asked");
            return true;
        }};
        log.push_back("resumed");
    }
    // The wait comes first so that the exception is thrown during a Step and not out of
    // StartRoutine.
    engine::Routine Throws() {
        co_await engine::NextFrame{};
        throw std::runtime_error("routine failed");
    }
    void Ping() { log.push_back("ping@" + std::to_string(Time().frameCount)); }
    // Makes Ping reachable by its text name for Invoke and InvokeRepeating; a name that is not
    // listed needs a callable of its own.
    static void Reflect(engine::Fields<Runner>& f) { f.Method("Ping", &Runner::Ping); }
};

int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

}  // namespace

// The member order matters: the type is registered before the component is added, and `r` refers
// into the scene that `g` owns.
class Routines : public ::testing::Test {
protected:
    // The comma expression turns the registration into a member initialiser, so it runs again for
    // each test's fixture under the same name.
    bool registered = (engine::Types().Register<Runner>("RunnerForTest"), true);
    TestGame g;
    Runner& r = g.Scene().CreateObject("runner").AddComponent<Runner>();
};

TEST_F(Routines, RunToTheFirstWaitInsideStartAndResumeOnTheGameClock) {
    g.Step();  // frame 1
    r.StartRoutine(r.Waits());
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@1"}));
    r.StartRoutine(r.NoWait());
    EXPECT_EQ(r.log.back(), "nowait") << "a routine that does not wait finishes inside the call";
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 1u);
    g.Step();  // frame 2
    EXPECT_EQ(r.log.back(), "frame@2");
    // Waiting 0.5 s from frame 2 (t = 2/60) resumes at the first frame with t >= 32/60.
    g.Step(29);
    EXPECT_EQ(r.log.back(), "frame@2");
    g.Step();
    EXPECT_EQ(r.log.back(), "seconds@32");
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
}

TEST_F(Routines, StopByHandleDestroyAndDeactivation) {
    struct Case {
        const char* name;
        std::function<void(TestGame&, Runner&, engine::RoutineHandle)> stop;
    };
    const Case cases[] = {
        {"by handle", [](TestGame&, Runner& x, engine::RoutineHandle h) { x.StopRoutine(h); }},
        {"all of the component", [](TestGame&, Runner& x, engine::RoutineHandle) { x.StopAllRoutines(); }},
        {"object destroyed", [](TestGame& t, Runner& x, engine::RoutineHandle) { t.Scene().Destroy(x.Object()); }},
        {"object deactivated", [](TestGame&, Runner& x, engine::RoutineHandle) { x.Object().SetActive(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& x = g.Scene().CreateObject(c.name).AddComponent<Runner>();
        engine::RoutineHandle h = x.StartRoutine(x.Forever());
        g.Step(2);
        // One tick inside StartRoutine and one for each of the two steps.
        EXPECT_EQ(Count(x.log, "tick"), 3);
        std::vector<std::string> before = x.log;
        c.stop(g, x, h);
        g.Step(3);
        // Destroying the object takes the component with it, so `x` and its log may not be touched
        // in that case.
        if (std::string(c.name) != "object destroyed") {
            EXPECT_EQ(x.log, before) << "a stopped routine never resumes";
            x.Object().SetActive(true);
            g.Step(2);
            EXPECT_EQ(x.log, before) << "reactivation does not restart it";
        }
        EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
    }
}

TEST_F(Routines, FinishedRoutinesMakeRoomForNewOnesThatTheirOldHandlesCannotStop) {
    // Routines of different frame sizes, started and finished over and over: each new
    // one runs on its own clock, and a stale handle of a finished one stops nothing.
    auto& x = g.Scene().CreateObject("Runner").AddComponent<Runner>();
    std::vector<engine::RoutineHandle> old;
    for (int round = 0; round < 40; ++round) {
        old.push_back(x.StartRoutine(x.Waits()));
        x.StartRoutine(x.NoWait());
        // A routine begun at frame n passes NextFrame at n + 1 and the half second at n + 31, so
        // 32 steps leave one to spare.
        g.Step(32);  // 0.5 s and a frame: every routine of the round has finished
        EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
    }
    x.log.clear();
    const engine::RoutineHandle live = x.StartRoutine(x.Forever());
    // All 40 old handles are tried while the new routine runs; if one matched a reused place, the
    // tick count below would fall short of 3.
    for (engine::RoutineHandle h : old) x.StopRoutine(h);
    g.Step(2);
    EXPECT_EQ(Count(x.log, "tick"), 3) << "a stale handle stopped a new routine";
    x.StopRoutine(live);
    g.Step(1);
    EXPECT_EQ(Count(x.log, "tick"), 3);
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
}

TEST_F(Routines, ARoutineStoppingItselfFinishesThatResumeAndNeverResumesAgain) {
    struct Case {
        const char* name;
        std::function<void(Runner&)> stop;
        // True only for deactivation, where the object can be switched on again to see whether the
        // routines come back.
        bool reactivate;
    };
    const Case cases[] = {
        {"by its own handle", [](Runner& x) { x.StopRoutine(x.self); }, false},
        {"all of its component", [](Runner& x) { x.StopAllRoutines(); }, false},
        {"its object deactivated", [](Runner& x) { x.Object().SetActive(false); }, true},
        {"its object destroyed", [](Runner& x) { x.Scene().Destroy(x.Object()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& x = g.Scene().CreateObject(c.name).AddComponent<Runner>();
        x.stopSelf = c.stop;
        x.self = x.StartRoutine(x.StopsItself());
        auto& y = g.Scene().CreateObject(std::string(c.name) + " too").AddComponent<Runner>();
        y.stopSelf = c.stop;
        y.self = y.StartRoutine(y.StopsItselfWhileAsked());
        // `x` stops itself at its second tick, on the second step; `y` is stopped the first time
        // its condition is asked.
        g.Step(2);
        EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
        g.Step(3);
        if (std::string(c.name) == "its object destroyed") continue;  // both are gone
        EXPECT_EQ(x.log, (std::vector<std::string>{"tick", "tick", "after stop"}));
        EXPECT_EQ(y.log, (std::vector<std::string>{"asked"})) << "the condition's answer no longer counts";
        if (c.reactivate) {
            x.Object().SetActive(true);
            y.Object().SetActive(true);
            g.Step(2);
            EXPECT_EQ(x.log.size(), 3u) << "reactivation does not restart it";
            EXPECT_EQ(y.log.size(), 1u);
        }
        EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
    }
}

TEST_F(Routines, ARoutineMayStopItselfAndStartItsSuccessor) {
    r.stopSelf = [](Runner& x) {
        x.StopRoutine(x.self);
        // Overwrites the handle of the routine that is still executing, which is fine here because
        // that one was stopped the line before.
        x.self = x.StartRoutine(x.Waits());  // runs to its first wait inside the call
    };
    r.self = r.StartRoutine(r.StopsItself());
    g.Step(2);
    // begin@2 stands between the second tick and "after stop": the successor starts nested inside
    // the old routine's resume, which then carries on to its next wait.
    EXPECT_EQ(r.log, (std::vector<std::string>{"tick", "tick", "begin@2", "after stop"}));
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 1u) << "only the successor is left";
    g.Step(1);
    EXPECT_EQ(r.log.back(), "frame@3");
    EXPECT_EQ(Count(r.log, "tick"), 2);
}

TEST_F(Routines, ExceptionInAResumedRoutineIsLoggedAndEndsIt) {
    r.StartRoutine(r.Throws());
    // The first step resumes the routine and makes it throw; the second shows that it is not
    // resumed and logged again.
    g.Step(2);
    EXPECT_EQ(g.Log().Count("runner.routine"), 1) << g.Log().All();
    EXPECT_EQ(g.Scene().RunningRoutineCount(), 0u);
}

TEST_F(Routines, InvocationsRunOnTheClockByNameAndCanBeCancelled) {
    g.Step();  // frame 1, t = 1/60
    r.Invoke("Ping", 0.0f);
    EXPECT_TRUE(r.log.empty()) << "time 0 runs at the next invocation point, not inside the call";
    EXPECT_TRUE(r.IsInvoking("Ping"));
    g.Step();
    EXPECT_EQ(r.log, (std::vector<std::string>{"ping@2"}));
    EXPECT_FALSE(r.IsInvoking("Ping"));

    r.log.clear();
    r.Invoke("Ping", 0.1f);  // at t = 2/60 + 0.1 = 8/60
    // Due at 2/60 + 0.05 = 5/60, so it runs before Ping although it was queued after it. The name
    // is not a reflected method; the callable is passed along instead.
    r.Invoke("Later", 0.05f, [this] { r.log.push_back("later@" + std::to_string(g.Scene().Time().frameCount)); });
    g.Step(6);
    EXPECT_EQ(r.log, (std::vector<std::string>{"later@5", "ping@8"}));

    r.log.clear();
    r.Invoke("Ping", 0.2f);
    r.CancelInvoke("Ping");
    EXPECT_FALSE(r.IsInvoking("Ping"));
    // 0.2 s is 12 frames, so 20 steps go well past the time the cancelled call was due.
    g.Step(20);
    EXPECT_TRUE(r.log.empty());

    // An unknown name without a callable fails at the call itself, not a second later when it
    // would be due.
    EXPECT_THROW(r.Invoke("NoSuchMethod", 1.0f), std::invalid_argument);
}

TEST_F(Routines, RepeatingInvocationsAndInvocationsOfADestroyedComponent) {
    r.InvokeRepeating("Ping", 0.0f, 0.1f);
    // The 13th step lies between the third run at frame 12 and the next one due at 0.3 s, frame
    // 18.
    g.Step(13);  // due at t = 0, 0.1, 0.2: frames 1, 6 and 12
    EXPECT_EQ(r.log, (std::vector<std::string>{"ping@1", "ping@6", "ping@12"}));

    int ran = 0;
    auto& other = g.Scene().CreateObject("other").AddComponent<Runner>();
    // Due after 3 frames, but its object is destroyed first. The counter lives in the test, so it
    // can still be read when the component is gone.
    other.Invoke("Count", 0.05f, [&ran] { ++ran; });
    g.Scene().Destroy(other.Object());
    g.Step(10);
    EXPECT_EQ(ran, 0);
}
