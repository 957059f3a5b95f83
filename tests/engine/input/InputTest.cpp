// The pointer, keys and text as a frame sees them, fed the way the platform, tests and
// replays feed them; and the screen's size, safe area and pointer mapping.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::Key;
using engine::Vec2;
using Kind = engine::InputEvent::Kind;

// Records what Update saw, frame by frame.
class PointerProbe final : public engine::Component {
public:
    // Comparison covers each member, with exact floats. spaceUp stands last and has a default so
    // that the expected values in the pointer table can leave it out.
    struct Seen {
        bool down, held, up;
        Vec2 position;
        bool spaceDown, spaceHeld;
        std::string text;
        bool spaceUp = false;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    void Update() override {
        Input& in = Scene().Service<Input>();
        // Filled by position, so the order here must match the members of Seen; swapping two of
        // the bools would still compile.
        seen.push_back({in.PointerDown(), in.PointerHeld(), in.PointerUp(), in.PointerPosition(),
                        in.KeyDown(Key::Space), in.KeyHeld(Key::Space), in.TextTyped(),
                        in.KeyUp(Key::Space)});
    }
};

// The scene must be declared first: the two references below are initialised from it and refer to
// what it holds.
struct InputWorld {
    engine::Scene scene{1};
    Input& input = scene.Service<Input>();
    PointerProbe& probe = scene.CreateObject("Probe").AddComponent<PointerProbe>();
    // Events are fed before the frame runs, as Update reads them during it. The result is a copy,
    // so a test can keep it while later frames add entries.
    PointerProbe::Seen Frame(std::initializer_list<InputEvent> events) {
        for (const auto& e : events) input.Feed(e);
        scene.Frame(1.0f / 60.0f);
        return probe.seen.back();
    }
};

InputEvent Down(float x, float y) {
    return InputEvent::Pointer(Kind::PointerDown, {x, y});
}
InputEvent Move(float x, float y) {
    return InputEvent::Pointer(Kind::PointerMove, {x, y});
}
InputEvent Up(float x, float y) {
    return InputEvent::Pointer(Kind::PointerUp, {x, y});
}

// The steps share one world, and each starts from what the step before left: the pointer keeps its
// last position after the lift, and "second down" leaves a press that the next step releases.
TEST(Input, PointerEdgesLastOneFrame) {
    InputWorld w;
    using S = PointerProbe::Seen;
    struct Step {
        const char* what;
        std::vector<InputEvent> events;
        S expected;
    };
    // In the quick tap both edges are true while held is false, because held is the state after
    // the last event and the edges tell what happened during the frame. The position also comes
    // from the last event, so the two moves of the drag end at 140, 220.
    const Step steps[] = {
        {"idle", {}, S{false, false, false, {0, 0}, false, false, ""}},
        {"touch", {Down(100, 200)}, S{true, true, false, {100, 200}, false, false, ""}},
        {"hold", {}, S{false, true, false, {100, 200}, false, false, ""}},
        {"drag", {Move(120, 210), Move(140, 220)}, S{false, true, false, {140, 220}, false, false, ""}},
        {"lift", {Up(150, 230)}, S{false, false, true, {150, 230}, false, false, ""}},
        {"after", {}, S{false, false, false, {150, 230}, false, false, ""}},
        // A tap shorter than a frame still shows both edges, and ends released.
        {"quick tap", {Down(10, 10), Up(11, 10)}, S{true, false, true, {11, 10}, false, false, ""}},
        {"second down is not a new press",
         {Down(5, 5), Down(6, 6)},
         S{true, true, false, {6, 6}, false, false, ""}},
        {"hover moves without a press",
         {Up(6, 6), Move(300, 400)},
         S{false, false, true, {300, 400}, false, false, ""}},
    };
    for (const Step& s : steps) {
        for (const auto& e : s.events) w.input.Feed(e);
        w.scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(w.probe.seen.back(), s.expected) << s.what;
    }
}

// A quick tap-and-swipe: the press and its first slide arrive for the same frame. The
// frame sees the pointer at the slid end and still knows where it went down; a second
// press while held is not a new press and moves nothing.
TEST(Input, APressKeepsWhereItWentDownThroughASlideInTheSameFrame) {
    InputWorld w;
    struct Step {
        const char* what;
        std::vector<InputEvent> events;
        Vec2 position, downAt;
    } steps[] = {
        {"press and slide together", {Down(100, 200), Move(160, 205)}, {160, 205}, {100, 200}},
        {"held and slid on", {Move(220, 210)}, {220, 210}, {100, 200}},
        {"a second down while held", {Down(300, 300)}, {300, 300}, {100, 200}},
        {"lifted", {Up(310, 300)}, {310, 300}, {100, 200}},
        {"a new press", {Down(50, 60), Move(40, 60)}, {40, 60}, {50, 60}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        w.Frame(std::initializer_list<InputEvent>{});  // a frame between the steps
        for (const auto& e : s.events) w.input.Feed(e);
        w.scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(w.input.PointerPosition(), s.position);
        EXPECT_EQ(w.input.PointerDownPosition(), s.downAt);
    }
}

TEST(Input, KeysAndTypedText) {
    InputWorld w;
    auto key = [](Kind k, Key key) { return InputEvent::KeyEvent(k, key); };
    // Two text events in one frame are joined in order, and the second holds a character outside
    // ASCII. The text lasts one frame: the next one sees an empty string.
    auto s =
        w.Frame({key(Kind::KeyDown, Key::Space), InputEvent::TextEvent("Zo"), InputEvent::TextEvent("é")});
    EXPECT_TRUE(s.spaceDown);
    EXPECT_TRUE(s.spaceHeld);
    EXPECT_EQ(s.text, "Zoé");
    // A second KeyDown with no KeyUp between them keeps the key held but makes no new edge.
    s = w.Frame({key(Kind::KeyDown, Key::Space)});  // key repeat
    EXPECT_FALSE(s.spaceDown);
    EXPECT_TRUE(s.spaceHeld);
    EXPECT_EQ(s.text, "");
    s = w.Frame({key(Kind::KeyUp, Key::Space)});
    EXPECT_FALSE(s.spaceHeld);
    EXPECT_TRUE(s.spaceUp);
    EXPECT_FALSE(w.input.KeyUp(Key::Space)) << "the frame that saw the release is over";
    EXPECT_FALSE(w.Frame({}).spaceUp);
    // Neither "no key" nor a value far outside the named keys may count as held.
    EXPECT_FALSE(w.input.KeyHeld(Key::None));
    EXPECT_FALSE(w.input.KeyHeld(Key(999)));
}

TEST(Input, FrameEventsAreWhatAReplayFeedsBack) {
    // Record a short session, then feed the recording to a fresh world: it sees the same.
    InputWorld live;
    std::vector<std::vector<InputEvent>> recording;
    // Includes an empty frame and a press and release within one frame, the two cases a recording
    // could easily drop or merge.
    const std::vector<std::vector<InputEvent>> session = {
        {Down(10, 20)}, {Move(30, 40)}, {}, {Up(35, 45), InputEvent::TextEvent("a")}, {Down(1, 1), Up(2, 2)}};
    for (const auto& frame : session) {
        for (const auto& e : frame) live.input.Feed(e);
        // Has to be read after feeding and before the frame, because the list is empty once the
        // frame is over.
        recording.push_back(live.input.FrameEvents());
        live.scene.Frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(live.input.FrameEvents().empty());
    InputWorld replay;
    for (const auto& frame : recording) {
        for (const auto& e : frame) replay.input.Feed(e);
        replay.scene.Frame(1.0f / 60.0f);
    }
    // Compares the whole history frame by frame, so an event replayed one frame late fails too.
    EXPECT_EQ(replay.probe.seen, live.probe.seen);

    // Losing focus lets go of everything held.
    live.input.Feed(Down(5, 5));
    live.input.Feed(InputEvent::KeyEvent(Kind::KeyDown, Key::A));
    // Takes effect at once; no frame runs before the checks.
    live.input.ReleaseAll();
    EXPECT_FALSE(live.input.PointerHeld());
    EXPECT_FALSE(live.input.KeyHeld(Key::A));
}

TEST(Screen, RenderSpaceFollowsTheWindowAspect) {
    engine::Scene scene(1);
    auto& screen = scene.Service<engine::Screen>();
    EXPECT_EQ(screen.Width(), 720);
    EXPECT_EQ(screen.Height(), 1280);
    EXPECT_EQ(screen.Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_EQ(screen.TargetFrameRate(), 60);
    EXPECT_EQ(screen.VSyncCount(), 0);

    // The window's size, the resolution asked for, and the render size expected from the two.
    struct Case {
        int windowW, windowH, askW, askH, width, height;
    };
    // The width asked for is kept and the height follows the window: 720 x 600 / 800 = 540 for the
    // desktop window. Without a window there is no ratio to follow, and the height asked for
    // stands.
    const Case cases[] = {
        {405, 720, 720, 1280, 720, 1280},    // 9:16 window
        {1080, 2340, 720, 1280, 720, 1560},  // a tall phone: the height follows (2340 / 1080 x 720)
        {800, 600, 720, 1280, 720, 540},     // landscape desktop window
        {0, 0, 720, 1600, 720, 1600},        // no window: as asked
    };
    for (const Case& c : cases) {
        screen.SetWindowSize(c.windowW, c.windowH);
        screen.SetResolution(c.askW, c.askH);
        EXPECT_EQ(screen.Width(), c.width) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(screen.Height(), c.height) << c.windowW << "x" << c.windowH;
    }
    // Only the window changes here, with no new SetResolution, and the orientation must follow.
    screen.SetWindowSize(800, 600);
    EXPECT_EQ(screen.Orientation(), engine::ScreenOrientation::LandscapeLeft);

    // Window points (origin top-left) map to render pixels (origin bottom-left).
    screen.SetWindowSize(405, 720);
    screen.SetResolution(720, 1280);
    Vec2 p = screen.WindowToRender({0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 1280.0f, 1e-3f);
    // The scale is 720 / 405, about 1.78, so x 202.5 becomes 360. The y axis is flipped: the
    // window's bottom edge, 720, maps to 0.
    p = screen.WindowToRender({202.5f, 720});
    EXPECT_NEAR(p.x, 360.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

TEST(Screen, SafeAreaIsTheWholeScreenUnlessANotchIsSimulated) {
    engine::Scene scene(1);
    auto& screen = scene.Service<engine::Screen>();
    EXPECT_EQ(screen.SafeArea(), (engine::ScreenRect{0, 0, 720, 1280}));
    screen.SetSimulatedSafeArea({0, 40, 720, 1180});
    EXPECT_EQ(screen.SafeArea(), (engine::ScreenRect{0, 40, 720, 1180}));
    // Clipped to the screen.
    screen.SetSimulatedSafeArea({-10, 1200, 800, 500});
    // The rectangle is x, y, width, height. Across, -10 to 790 is cut to 0 to 720; upwards, 1200
    // to 1700 is cut at 1280, which leaves a height of 80.
    EXPECT_EQ(screen.SafeArea(), (engine::ScreenRect{0, 1200, 720, 80}));
    // An empty rectangle ends the simulation instead of giving an empty safe area.
    screen.SetSimulatedSafeArea({});
    EXPECT_EQ(screen.SafeArea(), (engine::ScreenRect{0, 0, 720, 1280}));
}

}  // namespace
