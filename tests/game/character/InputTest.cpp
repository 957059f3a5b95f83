/*
 * Feeds pointer and key events to the input service and checks what reaches the character: the
 * steering axis, the touch anchor, the running flag and the velocity. Results are read after a
 * step, since it is the frame that turns fed events into commands. Finger, keys and joystick share
 * one character and one pointer, so what is held or was last steered carries over from one event
 * to the next. The joystick tests reuse the steering setup, with a canvas put into the scene
 * first.
 */
#include "PlayerWorld.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

using chartest::PlayerWorld;
using engine::InputEvent;
using engine::Key;
using engine::Vec2;
using Kind = engine::InputEvent::Kind;

class Steering : public PlayerWorld {
protected:
    void SetUp() override {
        Box("Platform", -100, 100, 0.0f);
        SpawnPlayer({0, 0.05f, 0}, /*steered=*/true);
        // The player starts slightly above the platform; these frames let it settle before the
        // first event.
        game->Step(10);
    }
    engine::Input& In() { return Scene().Service<engine::Input>(); }
    void Down(Vec2 p) { In().Feed(InputEvent::Pointer(Kind::PointerDown, p)); }
    void Move(Vec2 p) { In().Feed(InputEvent::Pointer(Kind::PointerMove, p)); }
    void Up(Vec2 p) { In().Feed(InputEvent::Pointer(Kind::PointerUp, p)); }
    void KeyDown(Key k) { In().Feed(InputEvent::KeyEvent(Kind::KeyDown, k)); }
    void KeyUp(Key k) { In().Feed(InputEvent::KeyEvent(Kind::KeyUp, k)); }
    float RunVelocity() const { return player->velocity.x; }
};

// One finger's way across a 1080-pixel-wide screen: the stick is 54 pixels wide.
TEST_F(Steering, TheVirtualStickOnAWideScreen) {
    // The stick is 5 % of the screen's width, so the width decides every expected value below:
    // 1080 gives 54 pixels.
    Scene().Service<engine::Screen>().SetResolution(1080, 1920);
    ASSERT_EQ(Scene().Service<engine::Screen>().Width(), 1080);
    enum class Do { Down, Move, Up, Hold };
    // The rows are one continuous gesture and depend on their order. At 528 the deflection is 28 /
    // 54, so the anchor moves to 528 - 0.25 * 54 * 28 / 54 = 521, and holding still then reads 7 /
    // 54. At 600 the finger is 79 pixels from 521, which is cut to 1, and the anchor moves to 600
    // - 13.5 = 586.5. Back at 583 that gives -3.5 / 54.
    struct Case {
        Do what;
        Vec2 at;
        float xAxis;
        Vec2 anchor;
        bool running;
        const char* why;
    } cases[] = {
        {Do::Down, {500, 500}, 0.0f, {500, 500}, true, "a fresh finger before any slide runs the way it faces"},
        {Do::Move, {510, 500}, 10.0f / 54.0f, {500, 500}, true, "10 pixels right: about 0.19, runs right"},
        {Do::Move, {527, 500}, 27.0f / 54.0f, {500, 500}, true, "27 pixels moves no anchor"},
        {Do::Move,
         {528, 500},
         28.0f / 54.0f,
         {528 - 0.25f * 54 * 28 / 54, 500},
         true,
         "beyond half the stick the anchor trails by a quarter of the deflection"},
        {Do::Hold, {528, 500}, 7.0f / 54.0f, {521, 500}, true, "holding still runs on the same way"},
        {Do::Move, {600, 500}, 1.0f, {600 - 13.5f, 500}, true, "full deflection at 54 pixels and beyond"},
        {Do::Move,
         {583, 500},
         -3.5f / 54.0f,
         {586.5f, 500},
         true,
         "sliding back more than a quarter stick from the dragged anchor reverses"},
        {Do::Move,
         {586.5f, 600},
         -3.5f / 54.0f,
         {586.5f, 600},
         true,
         "at the anchor's X the axis is kept; vertical movement only drags the anchor"},
        {Do::Up, {586.5f, 600}, -3.5f / 54.0f, {586.5f, 600}, false, "lifted: stands, the axis is kept"},
        {Do::Down,
         {100, 100},
         -3.5f / 54.0f,
         {100, 100},
         true,
         "a fresh touch without a slide keeps the direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        switch (c.what) {
            case Do::Down:
                Down(c.at);
                break;
            case Do::Move:
                Move(c.at);
                break;
            case Do::Up:
                Up(c.at);
                break;
            // No event is fed, yet the axis changes from 28 / 54 to 7 / 54, because it is measured
            // again each frame from the anchor that was dragged the frame before.
            case Do::Hold:
                break;
        }
        game->Step();
        // The axis is taken before the anchor moves: the row at 528 expects 28 / 54 from the old
        // anchor together with the new anchor at 521.
        EXPECT_NEAR(input->xAxis, c.xAxis, 1e-4f);
        EXPECT_NEAR(input->touchStartPosition.x, c.anchor.x, 1e-3f);
        EXPECT_NEAR(input->touchStartPosition.y, c.anchor.y, 1e-3f);
        EXPECT_EQ(input->isTouching, c.running);
        // Just the sign of the axis counts for running: a deflection of 0.19 gives the same 3.5 as
        // a full one.
        if (c.running) {
            // Axis 0 (no slide yet): the new character faces right and runs that way.
            EXPECT_FLOAT_EQ(RunVelocity(), input->xAxis >= 0 ? 3.5f : -3.5f);
        }
        if (!c.running) {
            // The axis keeps its value after the finger lifts, so standing still has to come from
            // isTouching.
            EXPECT_FLOAT_EQ(RunVelocity(), 0.0f);
        }
    }
    EXPECT_NEAR(10.0f / 54.0f, 0.19f, 0.01f);
}

// A quick tap-and-swipe, as a phone player starts: the press and its first slide come in
// one frame. The stick's anchor is where the finger went down, so the slide picks the
// way at once; a finger held still before any slide runs the way the character faces.
TEST_F(Steering, TheFirstSwipeRunsWhereItPoints) {
    struct Case {
        const char* why;
        std::vector<InputEvent> firstFrame;
        float velocity;
    } cases[] = {
        {"press and slide right together", {InputEvent::Pointer(Kind::PointerDown, {360, 600}),
                                            InputEvent::Pointer(Kind::PointerMove, {400, 602})}, 3.5f},
        {"press and slide left together", {InputEvent::Pointer(Kind::PointerDown, {360, 600}),
                                           InputEvent::Pointer(Kind::PointerMove, {320, 598})}, -3.5f},
        {"held still, no slide yet", {InputEvent::Pointer(Kind::PointerDown, {360, 600})}, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new character each time: the axis starts again from 0.
        Scene().Destroy(player->Object());
        // A frame passes between destroying the old character and spawning the next, so the two
        // are not stepped together.
        game->Step();
        SpawnPlayer({0, 0.05f, 0}, /*steered=*/true);
        game->Step(2);
        // All events of the case go in before a single step. A step between press and slide would
        // give the press a frame of its own, which is a different case.
        for (const InputEvent& e : c.firstFrame) In().Feed(e);
        game->Step();
        EXPECT_FLOAT_EQ(RunVelocity(), c.velocity);
        // No more events come, so the way must survive the dragged anchor. On a 36-pixel stick the
        // slide from 360 to 400 is cut to 1 and moves the anchor to 400 - 9 = 391, which still
        // leaves 9 / 36 to the right.
        game->Step(20);
        EXPECT_FLOAT_EQ(RunVelocity(), c.velocity) << "and keeps running that way";
        // Lifting the finger where it is lets the next case begin with a fresh press.
        Up(In().PointerPosition());
        game->Step();
    }
}

TEST_F(Steering, NothingHappensOutsidePlay) {
    SetPlaying(false);
    // Taken after play has stopped, so the comparison below shows that neither finger nor key
    // changed the command.
    const engine::Vec3 commanded = player->velocity;
    Down({360, 600});
    game->Step();
    Move({400, 600});
    KeyDown(Key::Right);
    game->Step(30);
    EXPECT_EQ(input->xAxis, 0.0f);
    // An anchor of (-1, -1) means that no touch has been taken up, although a finger is down.
    EXPECT_EQ(input->touchStartPosition, Vec2(-1, -1));
    EXPECT_FALSE(input->isTouching);
    EXPECT_NEAR(Position().x, 0.0f, 1e-3f) << "the movement got no command";
    EXPECT_EQ(player->velocity, commanded);
    SetPlaying(true);
    game->Step();
    // The press at 360 and the slide to 400 were kept by the input service: 40 pixels on a
    // 36-pixel stick are cut to 1. The key that is still down points the same way.
    EXPECT_EQ(input->xAxis, 1.0f) << "the held finger steers from the first frame of play";
    EXPECT_TRUE(input->isTouching);
}

TEST_F(Steering, KeysSteerLikeAHeldFingerAndLeaveTouchAlone) {
    // A row lists just the keys that change; those pressed earlier stay down. So D is pressed
    // while A is held and the axis stays -1, and it turns to 1 when A is released and D is left
    // alone.
    struct Case {
        std::vector<Key> down, up;
        float xAxis;
        bool running;
    } cases[] = {
        {{Key::Right}, {}, 1.0f, true},
        {{}, {Key::Right}, 1.0f, false},  // released: stands, the direction
                                          // is kept
        {{Key::A}, {}, -1.0f, true},
        {{Key::D}, {}, -1.0f, true},  // both ways at once: runs on as before
        {{}, {Key::A}, 1.0f, true},
        {{}, {Key::D}, 1.0f, false},
        {{Key::Left}, {}, -1.0f, true},
        {{}, {Key::Left}, -1.0f, false},
    };
    for (const Case& c : cases) {
        for (Key k : c.down) KeyDown(k);
        for (Key k : c.up) KeyUp(k);
        game->Step(5);
        EXPECT_EQ(input->xAxis, c.xAxis);
        EXPECT_EQ(input->isTouching, c.running);
        // Multiplying by the axis works here because keys give exactly 1 or -1; a partly deflected
        // finger still runs at the full 3.5.
        EXPECT_FLOAT_EQ(RunVelocity(), c.running ? 3.5f * c.xAxis : 0.0f);
    }
    // A held finger steers by its own rules, whatever key is down.
    KeyDown(Key::Left);
    Down({300, 300});
    game->Step();
    EXPECT_EQ(input->xAxis, -1.0f) << "no slide yet: the last direction";
    // The slide goes against the held key, so the sign of the result shows which of the two
    // steers.
    Move({320, 300});
    game->Step();
    EXPECT_NEAR(input->xAxis, 20.0f / 36.0f, 1e-4f) << "the finger, not the key (stick: 5 % of 720)";
    EXPECT_FLOAT_EQ(RunVelocity(), 3.5f);
    Up({320, 300});
    game->Step();
    EXPECT_EQ(input->xAxis, -1.0f) << "the key again once the finger lifts";
}

// The interface's joystick from a real screen canvas, driven by the same pointer.
class JoystickSteering : public Steering {
protected:
    // The canvas has to be in the scene before Steering::SetUp spawns the player, whose input
    // looks for the joystick by its tag. The template is written to a temporary folder and loaded
    // by its file name without the ending.
    void SetUp() override {
        const std::string tpl =
            R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
          "children": [{"name": "Joystick", "tag": "Joystick", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [36, 24], "sizeDelta": [184, 184]},
            {"type": "Image", "color": [1, 1, 1, 0.3]},
            {"type": "Joystick", "handle": "@Joystick/Handle", "deadZone": 0.1}],
            "children": [{"name": "Handle", "components": [
              {"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image", "raycastTarget": false}]}]}]})";
        dir.Write("Stick.prefab.json", tpl);
        Scene().Instantiate(*store.Load<engine::Template>("Stick"));
        Steering::SetUp();
        ASSERT_TRUE(input->joystick) << "found by its tag";
    }
    // The middle of the joystick: its lower left corner at (36, 24) plus half of its size of 184,
    // so 36 + 92 = 128 and 24 + 92 = 116.
    static constexpr Vec2 CENTRE{128, 116};
    // Must stay above the store, which is built from its path. Members are destroyed in reverse
    // order, so the store also goes before the folder.
    testing_support::TempDir dir{"orbcast-joystick"};
    engine::Resources store{dir.Path()};
};

TEST_F(JoystickSteering, DraggingCastsAndStandsReleasingEndsTheCastInTheSameFrame) {
    // Running right with a finger first...
    Down({500, 600});
    Move({540, 600});
    game->Step(5);
    ASSERT_TRUE(input->isTouching);
    Up({540, 600});
    // One frame with no finger down, so that the press on the joystick starts a new touch.
    game->Step();
    // ...then the joystick, dragged up and to the left.
    Down(CENTRE);
    game->Step();
    EXPECT_FALSE(caster->isCasting) << "no deflection yet";
    Move(CENTRE + Vec2(-40, 30));
    game->Step();
    EXPECT_TRUE(caster->isCasting);
    EXPECT_LT(caster->castDirection.x, 0.0f);
    EXPECT_GT(caster->castDirection.y, 0.0f);
    EXPECT_FALSE(input->isTouching) << "the finger on the stick runs nothing";
    EXPECT_FLOAT_EQ(RunVelocity(), 0.0f);
    // The axis follows the finger's slide to the left even while the joystick has it, so the axis
    // alone does not tell whether the character runs.
    EXPECT_LT(input->xAxis, 0.0f) << "steering still follows the finger";
    game->Step(10);
    EXPECT_TRUE(caster->isCasting);
    EXPECT_FLOAT_EQ(RunVelocity(), 0.0f);
    Up(CENTRE + Vec2(-40, 30));
    // A single step follows the release, which is what ties the end of the cast to that frame.
    game->Step();
    EXPECT_FALSE(caster->isCasting) << "released: the cast ends that frame";
    EXPECT_FALSE(input->isTouching);
}
