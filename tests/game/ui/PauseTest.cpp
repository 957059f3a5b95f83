// The pause on the real main scene: Escape and the pause button open the dialog, the
// game clock stands still under it while the dialog animates, and it closes again.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Signals.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/core/Player.h"
#include "app/StateSnapshot.h"
#include "game/economy/ShopManager.h"
#include "game/ui/PauseController.h"
#include "game/ui/PopUpController.h"
#include "support/MainGame.h"

using engine::InputEvent;
using game::GameState;
using game::PauseController;
using game::PopUpController;
using game::UIState;
using Setting = game::GUIManager::Setting;
using testing_support::MainGame;

namespace {

PauseController& Pause(MainGame& m) {
    return *m.Ui().GetComponent<PauseController>();
}

PopUpController& Dialog(MainGame& m) {
    if (!m.Ui().PopUpOpen()) throw std::runtime_error("no dialog is open");
    return *m.Ui().OpenPopUp();
}

// Escape pressed and let go in the next frame, as a key is.
void Escape(MainGame& m) {
    auto& input = m.Scene().Service<engine::Input>();
    input.Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyDown, engine::Key::Escape));
    m.game.Step();
    input.Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyUp, engine::Key::Escape));
    m.game.Step();
}

void TapOn(MainGame& m, const engine::SceneObject& o) {
    m.Tap(o.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center());
}

}  // namespace

// A character in mid-jump stays where it is while the dialog is open; the dialog's own
// opening still plays.
TEST(Pause, EscapeHoldsTheGameClockUntilEscapeAgain) {
    MainGame m;
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, GameState::InGame);
    m.Gameplay().player->rigidBody->SetVelocity(engine::Vec3(0.0f, 9.0f, 0.0f));
    m.game.Step(10);
    const engine::Vec3 midJump = m.Gameplay().player->transform->Position();
    ASSERT_GT(midJump.y, 0.5f) << "in the air";
    const double clock = m.Scene().Time().time;

    Escape(m);
    ASSERT_TRUE(m.Ui().PopUpOpen());
    PopUpController& d = Dialog(m);
    EXPECT_EQ(d.upperTitle->GetText(), "PAUSED");
    EXPECT_EQ(d.header->GetText(), "Quit the game?");
    EXPECT_EQ(d.positiveButtonText->GetText(), "RESUME") << "the prominent action";
    EXPECT_EQ(d.negativeButtonText->GetText(), "QUIT");
    EXPECT_FALSE(d.priceText->Object().ActiveSelf()) << "no price on the pause";
    EXPECT_EQ(app::StateSnapshot(m.game.Prefs())["popUp"],
              nlohmann::json({{"title", "PAUSED"}, {"buttons", {"RESUME", "QUIT"}}}))
        << "reported by --state-out";
    m.game.Step(60);
    EXPECT_EQ(m.Scene().Time().timeScale, 0.0f);
    EXPECT_NEAR(m.Scene().Time().time, clock + testing_support::TestGame::FRAME, 1e-6)
        << "only the frame before the dialog opened";
    const engine::Vec3 held = m.Gameplay().player->transform->Position();
    EXPECT_NEAR(held.y, midJump.y, 0.3f);
    m.game.Step(60);
    EXPECT_EQ(m.Gameplay().player->transform->Position(), held) << "the character stays in the air";
    EXPECT_FLOAT_EQ(d.Node().LocalScale().x, 1.0f) << "the dialog opened on real time";
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::LevelMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::LevelMenu);

    Escape(m);
    EXPECT_FALSE(m.Ui().PopUpOpen());
    EXPECT_EQ(m.Scene().Time().timeScale, 1.0f);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame);
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    m.game.Step(5);
    EXPECT_NE(m.Gameplay().player->transform->Position(), held) << "the jump goes on";
}

TEST(Pause, ThePauseButtonShowsInPlayAndResumeCloses) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    engine::ui::Button* button = Pause(m).PauseButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Object().ActiveInHierarchy()) << "not on the main menu";
    m.TapToStart();
    m.game.Step();
    ASSERT_TRUE(button->Object().ActiveInHierarchy());
    // Running with the right arrow held: the footsteps sound.
    auto& input = m.Scene().Service<engine::Input>();
    input.Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyDown, engine::Key::Right));
    m.game.Step(20);
    engine::AudioSource& steps = *game::audioManager()->footStepSource;
    ASSERT_TRUE(steps.IsPlaying());
    TapOn(m, button->Object());
    ASSERT_TRUE(Pause(m).Paused());
    m.game.Step();
    EXPECT_FALSE(steps.IsPlaying()) << "no footsteps under the pause";
    m.game.StepSeconds(0.3f);
    EXPECT_FALSE(button->Object().ActiveInHierarchy()) << "hidden under the dialog";
    EXPECT_FALSE(steps.IsPlaying());
    TapOn(m, Dialog(m).positiveButton->Object());
    m.game.Step();
    EXPECT_FALSE(m.Ui().PopUpOpen());
    EXPECT_FALSE(Pause(m).Paused());
    EXPECT_FALSE(engine::StopRequested()) << "resuming quits nothing";
    EXPECT_EQ(m.Scene().Time().timeScale, 1.0f);
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    EXPECT_TRUE(button->Object().ActiveInHierarchy());
    m.game.Step(2);
    EXPECT_TRUE(steps.IsPlaying()) << "the run goes on with the arrow still held";
}

// On the main menu Escape asks too; "QUIT" asks the main loop to stop.
TEST(Pause, QuitOnTheMainMenuStopsTheRun) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    Escape(m);
    ASSERT_TRUE(m.Ui().PopUpOpen());
    m.game.StepSeconds(0.3f);
    ASSERT_FALSE(engine::StopRequested());
    TapOn(m, Dialog(m).negativeButton->Object());
    EXPECT_TRUE(engine::StopRequested());
    engine::ClearStopRequest();
}

// Between a win and the next main menu (the end of the level) Escape does nothing.
TEST(Pause, EscapeIsIgnoredAtTheEndOfALevel) {
    MainGame m;
    m.StartPlaying();
    m.Gameplay().Win();
    Escape(m);
    EXPECT_FALSE(m.Ui().PopUpOpen());
    EXPECT_EQ(m.Scene().Time().timeScale, 1.0f);
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Ui().ActiveUIState() == UIState::SuccessLevel; }, 300));
    Escape(m);
    EXPECT_FALSE(m.Ui().PopUpOpen());
}

// The dialog is modal: its backdrop dims the whole screen and takes every press outside
// the dialog, so nothing under it (the shop button, the switches, the start control)
// reacts, and a press on the backdrop does not close it either.
TEST(Pause, TheDialogsBackdropDimsTheScreenAndTakesEveryPressOutsideIt) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::shopManager();
    ASSERT_TRUE(shop.shopButton);
    ASSERT_TRUE(m.Ui().SwitchButton(Setting::Sound));
    const engine::Vec2 shopAt =
        shop.shopButton->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    const engine::Vec2 soundAt =
        m.Ui().SwitchButton(Setting::Sound)->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    Escape(m);
    ASSERT_TRUE(Pause(m).Paused());
    m.game.StepSeconds(0.3f);
    PopUpController& d = Dialog(m);
    ASSERT_TRUE(d.backdrop);
    const auto& dim = *d.backdrop->GetComponent<engine::ui::Image>();
    EXPECT_EQ(dim.color.r + dim.color.g + dim.color.b, 0.0f) << "black";
    EXPECT_FLOAT_EQ(dim.color.a, 0.5f) << "faded in on real time";
    const engine::ui::UiRect whole = d.backdrop->GetComponent<engine::ui::RectTransform>()->ScreenRect();
    EXPECT_TRUE(whole.Contains({0.0f, 0.0f}) && whole.Contains({720.0f, 1280.0f})) << "the whole screen";

    const bool soundOn = m.Ui().SettingOn(Setting::Sound);
    for (engine::Vec2 at : {shopAt, soundAt, engine::Vec2(360.0f, 200.0f), engine::Vec2(40.0f, 1200.0f)}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        m.Tap(at);
        EXPECT_FALSE(shop.activeUiController) << "no shop over the pause";
        EXPECT_EQ(m.Ui().SettingOn(Setting::Sound), soundOn) << "the switches under it stay";
        EXPECT_TRUE(m.Ui().PopUpOpen()) << "a press outside the dialog leaves it open";
        EXPECT_EQ(m.Gameplay().gameState, GameState::LevelMenu) << "and starts nothing";
    }
    Escape(m);
    EXPECT_FALSE(m.Ui().PopUpOpen());
    m.game.Step();
    EXPECT_TRUE(d.backdrop.Get() == nullptr || d.backdrop->Destroyed()) << "the backdrop goes with it";
    m.Tap(shopAt);
    EXPECT_TRUE(shop.activeUiController) << "the shop button works again";
}

// With the shop open, Escape (the back key) closes the shop; only the next one pauses.
TEST(Pause, EscapeClosesAnOpenShopFirst) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::shopManager();
    TapOn(m, shop.shopButton->Object());
    m.game.Step();
    ASSERT_TRUE(shop.activeUiController);
    Escape(m);
    EXPECT_FALSE(shop.activeUiController);
    EXPECT_FALSE(m.Ui().PopUpOpen());
    EXPECT_FALSE(Pause(m).Paused());
    Escape(m);
    EXPECT_TRUE(Pause(m).Paused());
}

namespace {
bool ShowsOn(const engine::SceneObject& button) {
    return button.Find("On")->ActiveSelf() && !button.Find("Off")->ActiveSelf();
}
engine::Vec2 CenterOf(const engine::SceneObject& o) {
    return o.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
}
}  // namespace

// The pause dialog holds the four settings. Each tap saves its key at once and is heard
// (or seen) at once: sound off silences everything, music off only the tracks, vibration
// off stops the pulses, left-handed puts the joystick at the bottom left and the shop
// button at the right. The main menu's switches show the same states, and a new run
// starts with what was saved.
TEST(Pause, TheDialogsSwitchesSaveAndApplyAtOnce) {
    struct Case {
        const char* button;
        const char* key;
        std::function<void(MainGame&, bool changed)> check;
    };
    auto musicMuted = [] {
        bool all = true;
        for (const auto& entry : game::audioManager()->mainSounds) all &= entry.mySource->mute;
        return all;
    };
    const Case cases[] = {
        {"Sound", "sound_muted",
         [](MainGame& m, bool off) {
             EXPECT_EQ(m.Scene().Audio().ListenerVolume(), off ? 0.0f : 1.0f);
             EXPECT_EQ(ShowsOn(m.Ui().SwitchButton(Setting::Sound)->Object()), !off)
                 << "the main menu's switch agrees";
         }},
        {"Music", "music_muted",
         [&](MainGame& m, bool off) {
             EXPECT_EQ(musicMuted(), off);
             EXPECT_FALSE(game::audioManager()->_mainSfxSource->mute) << "effects play on";
             EXPECT_EQ(m.Scene().Audio().ListenerVolume(), 1.0f);
         }},
        {"Vibration", "haptic_muted",
         [](MainGame& m, bool off) {
             EXPECT_EQ(m.Gameplay().isHapticsEnabled, !off);
             EXPECT_EQ(ShowsOn(m.Ui().SwitchButton(Setting::Vibration)->Object()), !off)
                 << "the main menu's switch agrees";
         }},
        {"LeftHanded", "left_handed",
         [](MainGame& m, bool left) {
             m.game.Step();
             const float stick = CenterOf(*m.Scene().FindWithTag("Joystick")).x;
             const float shop = CenterOf(game::shopManager()->shopButton->Object()).x;
             EXPECT_EQ(stick < 360.0f, left) << stick;
             EXPECT_EQ(shop > 360.0f, left) << shop;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int64_t saved = -1;
        {
            MainGame m;
            ASSERT_TRUE(m.WaitForMainMenu());
            c.check(m, false);
            Escape(m);
            m.game.StepSeconds(0.3f);
            ASSERT_NE(Pause(m).Settings(), nullptr);
            engine::SceneObject& button = *Pause(m).Settings()->Find(c.button);
            EXPECT_EQ(ShowsOn(button), std::string(c.button) != "LeftHanded") << "the defaults";
            EXPECT_EQ(m.game.Prefs().GetInt(c.key, 0), 0);
            TapOn(m, button);
            saved = m.game.Prefs().GetInt(c.key, -1);
            EXPECT_EQ(saved, 1) << "saved at the tap";
            EXPECT_EQ(ShowsOn(button), std::string(c.button) == "LeftHanded");
            c.check(m, true);
            Escape(m);
            ASSERT_FALSE(m.Ui().PopUpOpen());
            c.check(m, true);
        }
        MainGame again([&](engine::PrefsStore& p) { p.SetInt(c.key, saved); });
        ASSERT_TRUE(again.WaitForMainMenu());
        c.check(again, true);
        Escape(again);
        EXPECT_EQ(ShowsOn(*Pause(again).Settings()->Find(c.button)), std::string(c.button) == "LeftHanded")
            << "the dialog shows the saved state";
    }
}

// A switch changed on the main menu shows its new state on the next pause dialog.
TEST(Pause, TheDialogAndTheMainMenuSwitchesAgree) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    TapOn(m, m.Ui().SwitchButton(Setting::Sound)->Object());
    ASSERT_FALSE(m.Ui().SettingOn(Setting::Sound));
    Escape(m);
    EXPECT_FALSE(ShowsOn(*Pause(m).Settings()->Find("Sound")));
    TapOn(m, *Pause(m).Settings()->Find("Sound"));
    EXPECT_TRUE(m.Ui().SettingOn(Setting::Sound));
    EXPECT_TRUE(ShowsOn(m.Ui().SwitchButton(Setting::Sound)->Object()));
    EXPECT_EQ(m.game.Prefs().GetInt("sound_muted", -1), 0);
}
