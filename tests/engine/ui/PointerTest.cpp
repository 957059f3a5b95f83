/*
 * Plays pointer, key and text input into small interfaces built from JSON and checks which object
 * is hit, which callbacks fire and what the widgets then hold. Most tests spawn a canvas in a
 * UiWorld, add listeners that write into local lists, queue gestures on the world's scripted input
 * and run frames with Step or Play before they compare. Input has no effect until those frames
 * run, while setters such as SetValue or SetText are checked without one. The last test takes the
 * script away and feeds events to the engine's own input service instead. Points are in screen
 * units with y going up, and (360, 640) is the middle.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using engine::Vec2;
using engine::ui::Button;
using engine::ui::Graphic;
using uitest::UiWorld;

namespace {

// Counts calls of its method "Count", as a template binds a click to it.
struct ClickCounter : engine::Component {
    int count = 0;
    void Count() { ++count; }
    static void Reflect(engine::Fields<ClickCounter>& f) { f.Method("Count", &ClickCounter::Count); }
};

// Gives the JSON of one object with a RectTransform, an Image and a Button. The extra text lands
// inside the Button component right after its type, so it has to begin with a comma. The children
// text is a comma-separated list of objects without the brackets. Both may be empty.
std::string ButtonJson(const std::string& name, Vec2 pos, Vec2 size, const std::string& extra = "",
                       const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(pos.x) + "," + std::to_string(pos.y) + R"(], "sizeDelta": [)" +
           std::to_string(size.x) + "," + std::to_string(size.y) +
           R"(]}, {"type": "Image"}, {"type": "Button")" + extra + R"(}], "children": [)" + children + "]}";
}

// Two overlapping buttons (B over the right half of A), a label on B, a decoration
// over everything that takes no hits, a hidden button, and a second canvas drawn above
// with button C.
struct Board {
    UiWorld w;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* top = nullptr;
    // Names of the clicked buttons in the order their listeners ran, so a test can check order and
    // repeats as well as presence.
    std::vector<std::string> clicks;
    // Positions are offsets from the middle of the screen: A spans x 260 to 460, B 360 to 560 and
    // C 150 to 250, with A and B both reaching from y 540 to 740. The points used in the tests
    // depend on these spans, so moving a button means going through them again.
    Board() {
        engine::Types().Register<ClickCounter>("ClickCounter");
        root = &w.Spawn(uitest::CanvasJson(
            ButtonJson("A", {0, 0}, {200, 200}) + "," +
            ButtonJson("B", {100, 0}, {200, 200}, "",
                       R"({"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text",
                           "raycastTarget": true, "text": "B"}]})") +
            "," +
            R"({"name": "Deco", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "sizeDelta": [0, 0]}, {"type": "Image", "raycastTarget": false, "color": [1, 1, 1, 0.2]}]},
               {"name": "Hidden", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}, {"type": "Button"}]})"));
        top = &w.Spawn(
            R"({"name": "Top", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortOrder": 1}],
                           "children": [)" +
                ButtonJson("C", {-160, 0}, {100, 100}) + "]}",
            "Prefabs/Top");
        // The listeners hold this, so a Board must stay where it was built while they can fire.
        // The name is captured by value and points to a string literal, which outlives the loop.
        for (const char* n : {"A", "B"})
            w.Get<Button>(*root, n).onClick.AddListener([this, n] { clicks.push_back(n); });
        w.Get<Button>(*top, "C").onClick.AddListener([this] { clicks.push_back("C"); });
        w.Step();
    }
};

}  // namespace

TEST(Pointer, TheTopmostRaycastTargetUnderThePointerIsHit) {
    Board b;
    struct Case {
        Vec2 at;
        const char* hit;  // object of the graphic hit, "" for none
    };
    const Case cases[] = {
        {{300, 640}, "A"},                         // A alone
        {{400, 640}, "B"},                         // A and B overlap; B is later
        {{440, 640}, "Label"},                     // B's label, later still
        {{440, 580}, "B"},                         // B below its label
        {{540, 640}, "B"},     {{200, 640}, "C"},  // the canvas with the higher sort order
        {{100, 100}, ""},                          // only the decoration, which takes no hits
    };
    for (const Case& c : cases) {
        // No graphic under the point gives null, which is turned into an empty name so that it
        // compares with the "" of the last case.
        Graphic* g = b.w.Ui().Raycast(c.at);
        EXPECT_EQ(g ? g->Object().Name() : std::string(), c.hit) << c.at.x << "," << c.at.y;
    }
    // The label routes to its button; a tap anywhere over the overlap clicks B only.
    b.w.input.Tap({400, 640});
    // This point hits the label rather than B's own image, yet the click is expected on B. A also
    // lies under both taps and must stay out of the list.
    b.w.input.Tap({440, 640});
    b.w.Play();
    EXPECT_EQ(b.clicks, (std::vector<std::string>{"B", "B"}));
}

TEST(Pointer, AClickIsAPressAndAReleaseOnTheSameButton) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press at the first point, move through the rest, release
        std::vector<std::string> clicks;
    };
    // The point (300, 300) is below both buttons, and (540, 640) is on B but past A's right edge
    // at 460. The third case comes back to a different point of A than it left, which still counts
    // as a click: what matters is the button at press and at release, not the way between.
    const Case cases[] = {
        {"tap", {{300, 640}}, {"A"}},
        {"drag off and release", {{300, 640}, {300, 300}}, {}},
        {"drag off and back", {{300, 640}, {300, 300}, {290, 650}}, {"A"}},
        {"press on A, release on B", {{300, 640}, {540, 640}}, {}},
        {"press on nothing, release on A", {{100, 100}, {300, 640}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh board for each case keeps the clicks and the pointer state of one from leaking
        // into the next.
        Board b;
        b.w.input.Press(c.path[0]);
        for (size_t i = 1; i < c.path.size(); ++i) b.w.input.MoveTo(c.path[i]);
        b.w.input.Release();
        b.w.Play();
        EXPECT_EQ(b.clicks, c.clicks) << c.name;
    }
}

TEST(Pointer, PressFeedbackShowsWhileHeldOverTheButtonAndAnInactiveButtonTakesNoClicks) {
    Board b;
    auto& a = b.w.Get<Button>(*b.root, "A");
    auto& image = b.w.Get<engine::ui::Image>(*b.root, "A");
    b.w.input.Press({300, 640});
    // One frame with the finger still down, so the held state can be seen before any release.
    b.w.Step();
    EXPECT_TRUE(a.IsPressed());
    // The feedback goes into Tint(), apart from the image's own color, so leaving the button can
    // bring back the normal look without having stored the old colour.
    EXPECT_EQ(image.Tint(), a.pressedColor);
    EXPECT_EQ(image.color, engine::Color(1, 1, 1, 1)) << "feedback never changes the colour itself";
    b.w.input.MoveTo({300, 300});
    b.w.Step();
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(image.Tint(), a.normalColor);
    b.w.input.Release();
    b.w.Play();

    // The tint is expected to change at once here, with no frame run between the call and the
    // check.
    a.SetInteractable(false);
    EXPECT_EQ(image.Tint(), a.disabledColor);
    b.w.input.Tap({300, 640});
    b.w.Play();
    EXPECT_TRUE(b.clicks.empty());
    // It still takes the press, so the click does not fall through to what lies below.
    EXPECT_EQ(b.w.Ui().Raycast({300, 640})->Object().Name(), "A");
}

// Follows two kinds of call on one button: listeners added in code, which can be removed, and a
// call written in the template, which stays. The counter sits on the canvas object, and the target
// "@" reaches it from there.
TEST(Pointer, ClickListenersAddRemoveAndTemplateBoundCallsStay) {
    engine::Types().Register<ClickCounter>("ClickCounter");
    UiWorld w2;
    auto& canvas =
        w2.Spawn(R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "ClickCounter"}], "children": [)" +
                 ButtonJson("Go", {0, 0}, {200, 100},
                            R"(, "onClick": {"calls": [{"target": "@", "method": "Count"}]})") +
                 "]}");
    w2.Step();
    auto& button = w2.Get<Button>(canvas, "Go");
    auto& counter = *canvas.GetComponent<ClickCounter>();
    std::vector<int> order;
    button.onClick.AddListener([&] { order.push_back(1); });
    // AddListener returns a number that names this listener; it is the only handle RemoveListener
    // is given later.
    int second = button.onClick.AddListener([&] { order.push_back(2); });
    w2.input.Tap({360, 640});
    w2.Play();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(counter.count, 1);

    button.onClick.RemoveListener(second);
    // Click() runs the calls directly, without a pointer or a frame, so the list can be compared
    // on the next line.
    button.Click();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    button.onClick.RemoveAllListeners();
    w2.input.Tap({360, 640});
    w2.Play();
    EXPECT_EQ(order.size(), 3u);
    // The bound call ran three times: for the first tap, for the direct Click() and for the tap
    // after the listeners were removed. The list stayed at 3 entries because that last tap had no
    // listeners left to run.
    EXPECT_EQ(counter.count, 3) << "the bound call stays through RemoveAllListeners";

    // A listener that throws is logged with the button's object; the frame goes on.
    button.onClick.AddListener([] { throw std::runtime_error("boom"); });
    w2.input.Tap({360, 640});
    w2.Play();
    EXPECT_TRUE(w2.log.Contains("boom"));
    EXPECT_TRUE(w2.log.Contains("Go"));
}

TEST(Pointer, TheJoystickFollowsTheFingerInsideItsBackgroundAndReleasesToZero) {
    // A 200-unit background with an 80-unit handle: the handle travels 60 units.
    const std::string json = uitest::CanvasJson(
        R"({"name": "Joystick", "tag": "Joystick", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
            {"type": "Image"}, {"type": "Joystick", "handle": "@Joystick/Handle", "deadZone": 0.1}],
            "children": [{"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]},
            {"type": "Image", "raycastTarget": false}]}]})"
        ",\n" +
        ButtonJson("Beside", {250, 0}, {100, 100}));
    // The handle's travel is half the difference of the two sizes, (200 - 80) / 2 = 60, and the
    // axes are the handle's offset divided by it. A finger at (90, 120) is 150 away, so its offset
    // is scaled by 60 / 150 to (36, 48), giving axes (0.6, 0.8). A finger at (3, 4) is 5 away, and
    // 5 / 60 = 0.083 is under the dead zone of 0.1. Outside the dead zone the value is not
    // rescaled: 30 units give exactly 0.5.
    struct Case {
        Vec2 finger;  // from the centre
        Vec2 axes, handle;
    };
    const Case cases[] = {
        {{30, 0}, {0.5f, 0}, {30, 0}},
        {{0, -60}, {0, -1}, {0, -60}},
        {{120, 0}, {1, 0}, {60, 0}},
        {{90, 120}, {0.6f, 0.8f}, {36, 48}},
        {{3, 4}, {0, 0}, {3, 4}},     // in the dead zone the handle moves,
                                      // the axes do not
        {{300, 0}, {1, 0}, {60, 0}},  // far outside, over another button: the drag stays
    };
    const Vec2 center(360, 640);
    for (const Case& c : cases) {
        UiWorld w;
        auto& canvas = w.Spawn(json);
        bool besideClicked = false;
        // Beside spans x 560 to 660, so the drag that ends 300 units to the right passes over it.
        // The flag shows whether that drag was taken for a click.
        w.Get<Button>(canvas, "Beside").onClick.AddListener([&] { besideClicked = true; });
        w.Step();
        auto& stick = w.Get<engine::ui::Joystick>(canvas, "Joystick");
        auto& handle = w.Get<engine::ui::RectTransform>(canvas, "Joystick/Handle");
        // The last argument leaves the finger down, so the stick is still held when the axes are
        // read; Release follows below.
        w.input.Drag(center, center + c.finger, 4, false);
        w.Play();
        EXPECT_TRUE(stick.Dragging());
        EXPECT_NEAR(stick.Horizontal(), c.axes.x, 1e-5) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(stick.Vertical(), c.axes.y, 1e-5) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(handle.AnchoredPosition().x, c.handle.x, 1e-3);
        EXPECT_NEAR(handle.AnchoredPosition().y, c.handle.y, 1e-3);
        // The handle never leaves the background.
        auto bg = w.Get<engine::ui::RectTransform>(canvas, "Joystick").ScreenRect();
        auto hr = handle.ScreenRect();
        // At full travel the handle's edge is 60 + 40 = 100 units from the centre, exactly on the
        // background's edge, so Contains has to count the edge as inside.
        EXPECT_TRUE(bg.Contains(hr.min) && bg.Contains(hr.max));
        w.input.Release();
        w.Play();
        // Compared exactly, not with a tolerance: letting go sets the axes to zero rather than
        // leaving a small remainder.
        EXPECT_EQ(stick.Horizontal(), 0.0f);
        EXPECT_EQ(stick.Vertical(), 0.0f);
        EXPECT_EQ(handle.AnchoredPosition(), Vec2(0, 0));
        EXPECT_FALSE(besideClicked);
    }
}

TEST(Pointer, SliderValuesClampNotifyOnRealChangesAndFollowAPressOnTheTrack) {
    UiWorld w;
    auto& canvas = w.Spawn(uitest::CanvasJson(
        R"({"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]},
            {"type": "Image"}, {"type": "Slider", "minValue": 0, "maxValue": 100, "wholeNumbers": true, "value": 30,
             "fillRect": "@Slider/Fill"}],
            "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]})"));
    w.Step();
    auto& slider = w.Get<engine::ui::Slider>(canvas, "Slider");
    auto& fill = w.Get<engine::ui::RectTransform>(canvas, "Slider/Fill");
    std::vector<float> heard;
    slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    EXPECT_FLOAT_EQ(slider.Value(), 30);
    // The fill takes the value's share of the 400-unit track: 30 of 100 gives 120 units, and the
    // 10 set further down gives 40.
    EXPECT_NEAR(fill.ScreenRect().Width(), 120, 1e-3);

    // The 150 is clamped to 100 and reported. The 100 after it changes nothing and stays silent,
    // 42.4 is rounded to 42 because of wholeNumbers, and the last call moves the value and the
    // fill without a report. That leaves 100 and 42 in the list.
    slider.SetValue(150);
    slider.SetValue(100);
    slider.SetValue(42.4f);
    slider.SetValueWithoutNotify(10);
    EXPECT_EQ(heard, (std::vector<float>{100, 42}));
    EXPECT_NEAR(fill.ScreenRect().Width(), 40, 1e-3);

    // The track runs from x = 160 to 560: a press a quarter along sets 25.
    w.input.Tap({260, 640});
    w.Play();
    // The press at x = 260 is (260 - 160) / 400 = 0.25 along the track, so the value is 25, and
    // this time the listener hears it.
    EXPECT_FLOAT_EQ(slider.Value(), 25);
    EXPECT_EQ(heard.back(), 25);
}

TEST(Pointer, InputFieldReportsOnlyRealChangesAndKeepsTypedTextPlain) {
    UiWorld w;
    auto& canvas = w.Spawn(uitest::CanvasJson(
        R"({"name": "Name", "components": [{"type": "RectTransform", "sizeDelta": [400, 80]}, {"type": "Image"},
            {"type": "InputField", "textComponent": "@Name/Text", "placeholder": "@Name/Hint", "characterLimit": 8}],
            "children": [
              {"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "sizeDelta": [-20, 0]}, {"type": "Text", "alignment": "MiddleLeft", "richText": true}]},
              {"name": "Hint", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "sizeDelta": [-20, 0]}, {"type": "Text", "text": "Your name"}]}]})"));
    w.Step();
    auto& field = w.Get<engine::ui::InputField>(canvas, "Name");
    auto& shown = w.Get<engine::ui::Text>(canvas, "Name/Text");
    auto& hint = w.Get<engine::ui::Text>(canvas, "Name/Hint");
    std::vector<std::string> heard, ended;
    field.onValueChanged.AddListener([&](const std::string& t) { heard.push_back(t); });
    field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    EXPECT_TRUE(hint.Enabled());

    // The second identical text is not a change and the third call is silent, so one report is
    // expected, although the shown text is already "Bob".
    field.SetText("Ann");
    field.SetText("Ann");
    field.SetTextWithoutNotify("Bob");
    EXPECT_EQ(heard, std::vector<std::string>{"Ann"});
    EXPECT_EQ(shown.GetText(), "Bob");
    EXPECT_FALSE(hint.Enabled());

    // Typing needs the focus, which a press on the field gives.
    w.input.Type("x");
    // The frame takes the typed "x" while no field has the focus, so it is lost and does not turn
    // up after the tap below.
    w.Step();
    EXPECT_EQ(field.GetText(), "Bob");
    w.input.Tap({360, 640});
    w.Play();
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(w.input.TextInputOn());

    w.input.Type("cd");
    w.Step();
    w.input.PressKey(engine::ui::UiKey::Backspace);
    w.Step();
    // The field holds "Bobc", so four of the eight typed characters fit. Each accepted character
    // is reported on its own, and the four that are cut off cause no report.
    w.input.Type("<size=9>");  // cut at the limit of 8 characters
    w.Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"Ann", "Bobc", "Bobcd", "Bobc", "Bobc<", "Bobc<s", "Bobc<si",
                                               "Bobc<siz"}));
    // The template asks for rich text on this component, so the field itself must have turned it
    // off.
    EXPECT_FALSE(shown.richText) << "what a player types is never markup";
    EXPECT_EQ(shown.Layout().characters.size(), 8u);

    field.SetText("");
    // Forgets the reports so far, so that anything found below can only come from the backspace.
    heard.clear();
    w.input.PressKey(engine::ui::UiKey::Backspace);
    w.Step();
    EXPECT_TRUE(heard.empty()) << "deleting from an empty field changes nothing";

    // A press elsewhere ends the editing.
    w.input.Tap({50, 50});
    w.Play();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(w.input.TextInputOn());
    // Ending the edit reports the final text once, here the empty text set above. Setting text and
    // typing did not add to this list.
    EXPECT_EQ(ended, std::vector<std::string>{""});
}

// Without a script the interface reads the platform's pointer, keys and typed text
// (engine/input), and asks it for the keyboard while a field has the focus.
TEST(Pointer, ThePlatformInputReachesTheInterface) {
    UiWorld w;
    // With the script gone, w.input no longer drives the interface, so this test sends its events
    // through the scene's input service.
    w.Ui().SetInput(nullptr);
    auto& input = w.scene.Service<engine::Input>();
    w.scene.Service<engine::Screen>();
    auto& canvas = w.Spawn(uitest::CanvasJson(
        ButtonJson("Go", {0, 300}, {200, 100}) + "," +
        R"({"name": "Name", "components": [{"type": "RectTransform", "sizeDelta": [400, 80]}, {"type": "Image"},
            {"type": "InputField", "textComponent": "@Name/Text"}],
            "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})"));
    int clicks = 0;
    w.Get<Button>(canvas, "Go").onClick.AddListener([&] { ++clicks; });
    w.Step();
    using engine::InputEvent;
    // One frame for each event, so a press and its release are seen in separate frames, as are the
    // typed text and the key after it.
    auto feed = [&](InputEvent e) {
        input.Feed(e);
        w.Step();
    };
    // Go lies 300 units above the middle, so its centre is (360, 940); the field is at the middle
    // itself.
    feed(InputEvent::Pointer(InputEvent::Kind::PointerDown, {360, 940}));
    feed(InputEvent::Pointer(InputEvent::Kind::PointerUp, {360, 940}));
    EXPECT_EQ(clicks, 1);

    auto& field = w.Get<engine::ui::InputField>(canvas, "Name");
    feed(InputEvent::Pointer(InputEvent::Kind::PointerDown, {360, 640}));
    feed(InputEvent::Pointer(InputEvent::Kind::PointerUp, {360, 640}));
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(input.TextInputActive());
    feed(InputEvent::TextEvent("Mia"));
    feed(InputEvent::KeyEvent(InputEvent::Kind::KeyDown, engine::Key::Backspace));
    EXPECT_EQ(field.GetText(), "Mi");
    // Enter ends the editing as a press elsewhere does, and the request for the keyboard ends with
    // it.
    feed(InputEvent::KeyEvent(InputEvent::Kind::KeyDown, engine::Key::Enter));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(input.TextInputActive());
}
