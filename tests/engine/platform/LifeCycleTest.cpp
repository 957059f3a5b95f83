// What the window makes of the system's life-cycle events: the game sent to the
// background (focus lost, hidden, minimised, a phone's app events), back again, or ended
// by the system; and whether anything needs drawing meanwhile. The events are pushed
// into SDL's queue as the system would send them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

namespace {

using engine::LifeEvent;

// Starts SDL's event queue for tests that never open a window. SDL counts subsystem starts, so the
// destructor undoes only this one. Declare it first in a test, so that it is destroyed after the
// Window that polls the queue. The check is an EXPECT because gtest's ASSERT macros return from
// the function, which a constructor does not allow.
struct SdlEvents {
    SdlEvents() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    ~SdlEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};

// The event is zeroed first, so it names window 0. SDL copies it into the queue, so the local may
// go out of scope.
void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

void PushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

TEST(LifeCycle, TheSystemsEventsBecomeBackgroundForegroundAndTerminating) {
    SdlEvents sdl;
    // One poll: what is queued before it, and what the window must say after it. The whole list in
    // seen is compared, so a missing, repeated or reordered life event fails.
    struct Step {
        std::vector<Uint8> window;  // window events pushed for this poll
        std::vector<Uint32> app;    // then app events
        std::vector<LifeEvent> seen;
        bool hidden;
    };
    // All steps of a case go to the same window, so a return to the foreground is tested from the
    // state the step before left behind.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Several system events in one poll may describe a single change. Focus lost followed by
    // minimised gives one Background, not two, yet hidden must still become true; focus lost alone
    // gives the same Background with hidden false.
    const Case cases[] = {
        {"focus lost and back: still drawn meanwhile",
         {{{SDL_WINDOWEVENT_FOCUS_LOST}, {}, {LifeEvent::Background}, false},
          {{SDL_WINDOWEVENT_FOCUS_GAINED}, {}, {LifeEvent::Foreground}, false}}},
        {"minimised and restored",
         {{{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, {}, {LifeEvent::Background}, true},
          {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}, {}, {LifeEvent::Foreground}, false}}},
        {"hidden and shown",
         {{{SDL_WINDOWEVENT_HIDDEN}, {}, {LifeEvent::Background}, true},
          {{SDL_WINDOWEVENT_SHOWN}, {}, {LifeEvent::Foreground}, false}}},
        {"a phone sends the app away and brings it back",
         {{{}, {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}, {LifeEvent::Background}, true},
          {{}, {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}, {LifeEvent::Foreground}, false}}},
        {"the system ends the game", {{{}, {SDL_APP_TERMINATING}, {LifeEvent::Terminating}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case starts in the foreground. The SDL queue is shared, though, so
        // every poll must drain it or leftovers would reach the next case.
        engine::Window window;
        for (const Step& step : c.steps) {
            for (Uint8 w : step.window) PushWindow(w);
            for (Uint32 a : step.app) PushApp(a);
            // Poll stays true even for SDL_APP_TERMINATING. That ending travels as a life event,
            // and it is OnLifeEvent's false that stops the loop.
            EXPECT_TRUE(window.Poll(nullptr, nullptr));
            EXPECT_EQ(window.TakeLifeEvents(), step.seen);
            EXPECT_EQ(window.Hidden(), step.hidden);
        }
        EXPECT_TRUE(window.TakeLifeEvents().empty()) << "each change is taken once";
    }
}

// A finger held when the game is sent away would never be lifted otherwise.
TEST(LifeCycle, GoingToTheBackgroundLiftsThePointerAndEveryKey) {
    SdlEvents sdl;
    engine::Scene scene(1);
    engine::Input& input = scene.Service<engine::Input>();
    engine::Window window;
    // Both presses are fed straight into the input, so the window never saw them go down and still
    // has to lift them.
    input.Feed(engine::InputEvent::Pointer(engine::InputEvent::Kind::PointerDown, {100.0f, 100.0f}));
    input.Feed(engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
    // Only the first of the phone's two background events is sent, so the lifting must not wait
    // for SDL_APP_DIDENTERBACKGROUND.
    PushApp(SDL_APP_WILLENTERBACKGROUND);
    window.Poll(&input, nullptr);
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.KeyHeld(engine::Key::D));
}

TEST(LifeCycle, TheApplicationRunsItsHooksInOrderAndStopsWhenTheSystemEndsTheGame) {
    engine::AppConfig config;
    engine::Application app(config);
    std::vector<std::pair<int, LifeEvent>> calls;
    app.AddLifeCycleHook([&](LifeEvent e) { calls.emplace_back(1, e); });
    app.AddLifeCycleHook([&](LifeEvent e) { calls.emplace_back(2, e); });
    EXPECT_TRUE(app.OnLifeEvent(LifeEvent::Background));
    // The false result does not cut the hooks short: both still get Terminating, as the list below
    // requires.
    EXPECT_FALSE(app.OnLifeEvent(LifeEvent::Terminating)) << "the loop stops";
    // Grouped by event, then by order of adding: 1 and 2 for Background before 1 and 2 for
    // Terminating.
    const std::vector<std::pair<int, LifeEvent>> expected{{1, LifeEvent::Background},
                                                          {2, LifeEvent::Background},
                                                          {1, LifeEvent::Terminating},
                                                          {2, LifeEvent::Terminating}};
    EXPECT_EQ(calls, expected);
}

}  // namespace
