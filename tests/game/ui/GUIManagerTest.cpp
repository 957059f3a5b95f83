// The interface manager on the real main scene: its states, the main menu's level row
// and steering hint, the switches and the name field.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/WorldText.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AnimationManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/ui/CoinCounterSection.h"
#include "game/ui/ControlsHintSection.h"
#include "game/ui/LevelProgressSection.h"
#include "game/ui/LevelRowSection.h"
#include "support/MainGame.h"

using engine::SceneObject;
using game::UIState;
using Setting = game::GUIManager::Setting;
using testing_support::MainGame;

namespace {

// Takes any object that has a rectangle, since the name field is tapped as well as the switches.
engine::Vec2 CenterOf(const SceneObject& o) {
    return o.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
}

// Paths are relative to the row's own object. A wrong path throws with its name, so the failure
// says which part of the scene is missing.
SceneObject& Row(MainGame& m, const std::string& path) {
    SceneObject* o = m.Ui().LevelRow().Shown().row->Find(path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
}

// Asks for the base type Graphic, so one helper serves pictures and text alike.
float AlphaOf(const SceneObject& o) {
    return o.GetComponent<engine::ui::Graphic>()->Alpha();
}

// The label is looked up through the current player on each call, because a new character brings a
// new label. The fallback text makes a missing label fail the comparison in a readable way.
std::string LabelOf(MainGame& m) {
    SceneObject* label = m.Gameplay().player->gameObject->Find("NameController/Name");
    return label ? label->GetComponent<engine::WorldText>()->text : "(no label)";
}

}  // namespace

TEST(GUIManager, TheLevelRowShowsTheGroupOfTheSavedLevel) {
    struct Case {
        int level;
        // Wider than the level itself: for level 2147483647 the row starts at 2147483646, and its
        // fifth box shows 2147483650, which no longer fits in an int.
        int64_t first;   // number on the first box
        int current;     // box of the current level
        bool keys[2];    // on boxes 2 and 4
        float progress;  // value of the row's slider
        bool skullPulses;
    };
    // Levels are shown in groups of five, and each box passed adds 20 to the slider. Level 7 falls
    // in the group that starts at 6, so it is box 2 with a value of 20; level 5 is the last of its
    // group, box 5 with 80.
    const Case cases[] = {
        {1, 1, 1, {true, true}, 0, false},
        {5, 1, 5, {false, false}, 80, true},
        {7, 6, 2, {true, true}, 20, false},   // the current box keeps its key
        {8, 6, 3, {false, true}, 40, false},  // the box of level 7 was passed
        // The ends of the saved range: the row counts on past them instead of wrapping.
        {2147483646, 2147483646, 1, {true, true}, 0, false},
        {2147483647, 2147483646, 2, {true, true}, 20, false},
        // A saved level below 1 starts again from level 1.
        {-2147483648, 1, 1, {true, true}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", c.level); });
        ASSERT_TRUE(m.WaitForMainMenu());
        game::GUIManager& ui = m.Ui();
        auto& tweens = m.Scene().Tweens();
        for (int i = 1; i <= 5; ++i) {
            SceneObject& box = Row(m, "Row/LevelBox" + std::to_string(i));
            auto& picture = *box.GetComponent<engine::ui::Image>();
            EXPECT_EQ(box.GetComponentInChildren<engine::ui::Text>()->GetText(),
                      std::to_string(c.first + i - 1));
            EXPECT_FLOAT_EQ(picture.Alpha(), 1.0f);
            // Boxes before the current one use the completed sprite, those after it the next
            // sprite, and the current box has one of its own.
            const auto& expected = i < c.current   ? ui.LevelRow().Shown().completedSprite
                                   : i > c.current ? ui.LevelRow().Shown().nextSprite
                                                   : ui.LevelRow().Shown().currentSprite;
            EXPECT_EQ(picture.sprite, expected) << "box " << i;
            // The pulse is a tween on the box's node, so asking for tweens on all five boxes also
            // catches one started on the wrong box.
            EXPECT_EQ(tweens.IsTweening(box.Node()), i == c.current) << "only the current box pulses";
            if (i < c.current) {
                EXPECT_FLOAT_EQ(box.Node().LocalScale().x, 0.85f);
            }
        }
        // An icon is hidden through its alpha and not by being switched off. A key goes once its
        // box has been passed: at level 8 that of box 2 is gone and that of box 4 remains.
        EXPECT_FLOAT_EQ(AlphaOf(Row(m, "Row/Level2KeyIcon")), c.keys[0] ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(AlphaOf(Row(m, "Row/Level4KeyIcon")), c.keys[1] ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(AlphaOf(Row(m, "Row/Level1KeyIcon")), 0.0f);
        SceneObject& skull = Row(m, "Row/Level5SkullIcon");
        EXPECT_FLOAT_EQ(AlphaOf(skull), 1.0f) << "the skull shows on every level";
        EXPECT_EQ(tweens.IsTweening(skull.Node()), c.skullPulses);
        EXPECT_EQ(Row(m, "ProgressRow/LevelProgress").GetComponent<engine::ui::Slider>()->Value(),
                  c.progress);
    }
}

TEST(GUIManager, StateRequestsDuringTheEntryOrOutOfRangeChangeNothing) {
    MainGame m;
    // Two steps build the menu but leave its entry running, and that is the state in which a
    // request must be ignored.
    m.game.Step(2);
    game::GUIManager& ui = m.Ui();
    ASSERT_TRUE(ui.InTransition());
    // Raising the saved level first makes a refresh visible: the interface would report 2 instead
    // of 1.
    game::PlayerPreferences::Instance().IncreaseLevel();  // saved level 2
    ui.SetUIState(UIState::MainMenu);
    EXPECT_EQ(ui.CurrentLevel(), 1) << "not even the level number is refreshed";
    ASSERT_TRUE(m.WaitForMainMenu());

    for (UIState bad : {UIState::Preload, UIState::LevelMenu, UIState(9)}) {
        try {
            // The call has to leave by the exception; reaching the next line means the state was
            // accepted. The message must name the argument, so an out_of_range from elsewhere does
            // not pass for this one.
            ui.SetUIState(bad);
            ADD_FAILURE() << int(bad) << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("uiState"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ui.ActiveUIState(), UIState::MainMenu);
    }
    // The level number is read before the state is checked, so it has changed although each of the
    // three requests threw.
    EXPECT_EQ(ui.CurrentLevel(), 2) << "an out-of-range request still refreshed the level number";
    // The override accepts the LevelMenu state that SetUIState has just refused, and sets the
    // interface's state and the game's together.
    ui.UIStateOverride(UIState::LevelMenu, game::GameState::LevelMenu);
    EXPECT_EQ(ui.ActiveUIState(), UIState::LevelMenu);
    EXPECT_EQ(m.Gameplay().gameState, game::GameState::LevelMenu);
}

TEST(GUIManager, PlayHidesTheMenuSectionsAndTheHintEndsWhereItsLoopBegan) {
    MainGame m;
    game::GUIManager& ui = m.Ui();
    auto& tweens = m.Scene().Tweens();
    SceneObject& finger = *ui.ControlsHint().Section()->Find("Finger");
    finger.GetComponent<engine::ui::RectTransform>()->Sync();
    // Read before the menu has appeared, while the hint's loop has not yet moved the finger; it is
    // the position the loop must return to.
    const engine::Vec3 start = finger.Node().LocalPosition();  // as the scene places it
    ASSERT_TRUE(m.WaitForMainMenu());
    m.game.StepSeconds(1.5f);  // the hint has faded in
    EXPECT_NE(finger.Node().LocalPosition().x, start.x) << "the finger strokes sideways";
    ui.InitControlsSection();  // already shown: no second loop
    // A second loop on the same finger would count as 2 under this id, and the two would pull the
    // finger about together.
    EXPECT_EQ(tweens.TweenCount("fingerObjMove"), 1);

    m.TapToStart();
    m.game.Step(30);
    EXPECT_FALSE(ui.ControlsHint().Section()->ActiveSelf());
    EXPECT_FALSE(ui.LevelRow().Shown().row->ActiveSelf());
    EXPECT_TRUE(ui.LevelProgress().Section().ActiveSelf());
    EXPECT_TRUE(ui.CoinCounter().Shown().section->ActiveSelf())
        << "the coin counter stays from the first menu on";
    EXPECT_EQ(tweens.TweenCount("fingerObjMove"), 0);
    // Compared exactly. Stopping the loop alone would leave the finger wherever its stroke was,
    // and the next loop would start from that shifted place.
    EXPECT_EQ(finger.Node().LocalPosition(), start) << "rewound to where its loop started";
    for (const char* name : {"Infinity", "Text", "Area", "Arrow", "Finger"})
        EXPECT_FLOAT_EQ(AlphaOf(*ui.ControlsHint().Section()->Find(name)), 0.0f) << name;
}

TEST(GUIManager, SwitchesSaveTheirStateAndAreRestoredOnTheNextRun) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    game::GUIManager& ui = m.Ui();
    ASSERT_TRUE(ui.SwitchButton(Setting::Vibration) && ui.SwitchButton(Setting::Sound));
    EXPECT_TRUE(ui.SettingOn(Setting::Vibration) && ui.SettingOn(Setting::Sound));
    EXPECT_TRUE(ui.SwitchButton(Setting::Sound)->Object().Find("On")->ActiveSelf());

    // One tap has to reach the switch's state, the game's own flag, the saved value and the two
    // pictures, so each is checked separately.
    m.Tap(CenterOf(ui.SwitchButton(Setting::Vibration)->Object()));
    EXPECT_FALSE(ui.SettingOn(Setting::Vibration));
    EXPECT_FALSE(m.Gameplay().isHapticsEnabled);
    // The saved value says muted, the reverse of the switch: 1 means off. The default of -1 tells
    // a value that was never saved from a saved 0.
    EXPECT_EQ(m.game.Prefs().GetInt("haptic_muted", -1), 1);
    EXPECT_TRUE(ui.SwitchButton(Setting::Vibration)->Object().Find("Off")->ActiveSelf());
    EXPECT_FALSE(ui.SwitchButton(Setting::Vibration)->Object().Find("On")->ActiveSelf());

    m.Tap(CenterOf(ui.SwitchButton(Setting::Sound)->Object()));
    EXPECT_FALSE(ui.SettingOn(Setting::Sound));
    EXPECT_EQ(m.Scene().Audio().ListenerVolume(), 0.0f);
    EXPECT_EQ(m.game.Prefs().GetInt("sound_muted", -1), 1);
    EXPECT_EQ(m.Gameplay().gameState, game::GameState::MainMenu) << "a switch is not a start tap";
    m.Tap(CenterOf(ui.SwitchButton(Setting::Sound)->Object()));
    EXPECT_EQ(m.Scene().Audio().ListenerVolume(), 1.0f);
    EXPECT_EQ(m.game.Prefs().GetInt("sound_muted", -1), 0);

    // A second game whose store already holds both muted values, as a run that ended with them
    // would leave it. The settings must take effect without a tap.
    MainGame next([](engine::PrefsStore& p) {
        p.SetInt("sound_muted", 1);
        p.SetInt("haptic_muted", 1);
    });
    ASSERT_TRUE(next.WaitForMainMenu());
    EXPECT_FALSE(next.Ui().SettingOn(Setting::Sound));
    EXPECT_FALSE(next.Ui().SettingOn(Setting::Vibration));
    EXPECT_FALSE(next.Gameplay().isHapticsEnabled);
    EXPECT_EQ(next.Scene().Audio().ListenerVolume(), 0.0f);
    EXPECT_TRUE(next.Ui().SwitchButton(Setting::Sound)->Object().Find("Off")->ActiveSelf());
}

TEST(GUIManager, WithoutTheVibrationSwitchNoButtonIsMadeAndTheSettingStays) {
    MainGame m;
    // A copy of the settings is changed, before the first frame has made the buttons, so the
    // loaded asset stays as it was.
    auto settings = std::make_shared<game::GameSettings>(*m.Gameplay().GameSettings);
    settings->UsingHaptic = false;
    m.Gameplay().GameSettings = engine::Res<game::GameSettings>(settings, "test");
    ASSERT_TRUE(m.WaitForMainMenu());
    EXPECT_FALSE(m.Ui().SwitchButton(Setting::Vibration));
    EXPECT_FALSE(m.Ui().HasModule("HapticButton"));
    EXPECT_TRUE(m.Gameplay().isHapticsEnabled) << "as set at creation";
    EXPECT_TRUE(m.Ui().SwitchButton(Setting::Sound));
}

TEST(GUIManager, TheNameFieldCarriesTheSavedNameAndWhatIsTypedToTheLabel) {
    // A letter of more than one byte and a pair of tags: the name has to come through byte for
    // byte, and the tags must not turn into formatting.
    const std::string saved = "Zoë <b>Bo</b>";  // shown as typed, never as markup
    MainGame m([&](engine::PrefsStore& p) { p.SetText("player_name", saved); });
    ASSERT_TRUE(m.WaitForMainMenu());
    auto& field = *m.Ui().NameField()->GetComponent<engine::ui::InputField>();
    EXPECT_EQ(field.GetText(), saved);
    EXPECT_FALSE(field.textComponent->richText);
    EXPECT_EQ(LabelOf(m), saved);

    m.Tap(CenterOf(*m.Ui().NameField()));
    ASSERT_TRUE(field.IsFocused());
    // The typed character is delivered with the next frame; the label and the saved name must both
    // have it after that single step.
    m.input.Type("!");
    m.game.Step();
    EXPECT_EQ(LabelOf(m), saved + "!");
    EXPECT_EQ(m.game.Prefs().GetText("player_name", ""), saved + "!") << "saved on every keystroke";
    EXPECT_EQ(m.Gameplay().gameState, game::GameState::MainMenu) << "a tap on the field is not a start tap";

    // 26 letters are cut to the first 16. Setting the text from code reaches the label just as
    // typing does.
    field.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(LabelOf(m), "ABCDEFGHIJKLMNOP") << "at most 16 characters";

    // The next character is built while the field already shows the name.
    m.StartPlaying();
    m.Gameplay().Lose();
    ASSERT_TRUE(m.TapEndScreenButton());
    // Losing and leaving the level removes the old character. The wait ends in the frame without a
    // player, and one more step has to bring the new one.
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Gameplay().player; }, 300));
    m.game.Step();
    ASSERT_TRUE(m.Gameplay().player);
    EXPECT_EQ(field.GetText(), "ABCDEFGHIJKLMNOP");
}

TEST(GUIManager, TheDimmingPanelCallsItsActionOnlyWhenItEnters) {
    MainGame m;
    m.game.Step(2);
    game::GUIManager& ui = m.Ui();
    int calls = 0;
    // The two actions add different amounts, so the sum tells what ran: 1 for the first alone, 10
    // for the second alone and 11 for both.
    ui.DoDimBg([&] { ++calls; });
    ui.DoDimBg([&] { calls += 10; });  // already shown
    m.game.StepSeconds(0.3f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(ui.LevelRow().Shown().dimPanel->GetComponent<engine::ui::Graphic>()->Alpha(),
                    game::GUIManager::DimAmount);
    ui.KillDimBg();
    // The panel fades before it is switched off, so its state is checked only after the time for
    // that has passed.
    m.game.StepSeconds(0.3f);
    EXPECT_FALSE(ui.LevelRow().Shown().dimPanel->ActiveSelf());
}

TEST(GUIManager, StartUpAsksFor720PixelsWideAt60FramesWithoutVerticalSync) {
    struct Case {
        int windowWidth, windowHeight;  // 0: headless, no window
        int width, height;
    };
    // The width is fixed at 720 and the height follows the window's shape: 1080 x 2340 gives 720 x
    // 2340 / 1080 = 1560, and a square window gives 720. Without a window the height is 1280.
    const Case cases[] = {
        {0, 0, 720, 1280}, {405, 720, 720, 1280}, {1000, 1000, 720, 720}, {1080, 2340, 720, 1560}};
    for (const Case& c : cases) {
        // The bare test game is used, not MainGame, because the window has to have its size before
        // the main scene is created.
        testing_support::TestGame g;
        auto& screen = g.Scene().Service<engine::Screen>();
        // Both settings start from values other than the expected ones, so the test passes only if
        // the start-up itself sets them.
        screen.SetVSyncCount(1);
        screen.SetTargetFrameRate(-1);
        if (c.windowWidth) screen.SetWindowSize(c.windowWidth, c.windowHeight);
        g.Scene().Instantiate(*g.Assets().Load<engine::Template>("Scenes/Main"));
        EXPECT_EQ(screen.Width(), c.width);
        EXPECT_EQ(screen.Height(), c.height) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(screen.WindowWidth(), c.windowWidth) << "the window keeps its size";
        EXPECT_EQ(screen.TargetFrameRate(), 60);
        EXPECT_EQ(screen.VSyncCount(), 0);
    }
}

// A delayed call the interface started runs on the delayed-call manager, which outlives
// the interface when the interface is torn down first: the call then does nothing (no
// result is reported, no level is torn down, nothing runs on the gone manager).
TEST(GUIManager, ADelayedCallAfterTheInterfaceHasGoneDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(game::GUIManager&)> start;
    };
    // Each entry starts a different delayed call; the results of a win, a loss and a skip would
    // each leave a trace in the saved values or the level.
    const Case cases[] = {
        {"a won level's plain result", [](game::GUIManager& ui) { ui.InterstitialAdCompleted(true); }},
        {"a lost level's plain result", [](game::GUIManager& ui) { ui.InterstitialAdCompleted(false); }},
        {"a skipped level's rewarded result",
         [](game::GUIManager& ui) { ui.RewardedAdCompleted(game::RewardedContext::LoseBenefit, false); }},
        {"a delayed state switch", [](game::GUIManager& ui) { ui.SetUIState(UIState::InGame, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m;
        ASSERT_TRUE(m.WaitForMainMenu());
        const engine::Ref<SceneObject> world = m.Gameplay().world;
        // The count runs on from case to case, so it is read before the call and compared
        // afterwards.
        const uint64_t caught = game::AnimationManager::CaughtCount();
        // The interface is destroyed in the same frame in which the call was started, so the call
        // is still waiting when its owner goes.
        c.start(m.Ui());
        m.Scene().Destroy(m.Ui().Object());
        m.game.Step();
        // If the interface were still there, the checks below would prove nothing about a call
        // that outlives it.
        ASSERT_FALSE(game::uiManager()) << "the interface has gone";
        m.game.StepSeconds(2.5f);  // past every delay (1.8 s at most)
        EXPECT_EQ(m.game.Prefs().GetInt("level", 1), 1) << "no result was reported";
        EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 0);
        EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 0);
        EXPECT_TRUE(world) << "the level was not torn down";
        // The delayed-call manager catches what a call throws, so a failing call would not end the
        // test by itself; it shows only in this count.
        EXPECT_EQ(game::AnimationManager::CaughtCount(), caught) << "no delayed call failed";
    }
}
