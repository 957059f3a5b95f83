// The yes/no dialog on the real main scene: its defaults, refills, the states it holds
// and restores, and closes that come early or after the level changed underneath.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/ui/PopUpController.h"
#include "support/MainGame.h"
#include "support/OffscreenGl.h"

using game::GameState;
using game::PopUpController;
using game::UIState;
using testing_support::MainGame;

namespace {

PopUpController& Dialog(MainGame& m) {
    if (!m.Ui().PopUpOpen()) throw std::runtime_error("no dialog is open");
    return *m.Ui().OpenPopUp();
}

int DialogCount(MainGame& m) {
    int n = 0;
    for (auto* d : m.Scene().FindComponents<PopUpController>(true))
        if (!d->Object().Destroyed()) ++n;
    return n;
}

// A tap in the middle of a button, as a player makes it.
void TapOn(MainGame& m, engine::ui::Button& button) {
    m.Tap(button.Object().GetComponent<engine::ui::RectTransform>()->ScreenRect().Center());
}

bool Near(engine::Color a, engine::Color b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

engine::AudioSource& ButtonSound() {
    return *game::audioManager()->SfxSources.at("Button")->mySource;
}

}  // namespace

TEST(PopUp, OnlyTheRequiredArgumentsGiveYesAndNoAndTheNegativePressOnlyCloses) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    int positive = 0;
    m.Ui().PopUp("OFFER", "A new hat?", "Wear it at once.", 250, [&] { ++positive; });
    m.game.StepSeconds(0.3f);
    PopUpController& d = Dialog(m);
    EXPECT_EQ(d.upperTitle->GetText(), "OFFER");
    EXPECT_EQ(d.header->GetText(), "A new hat?");
    EXPECT_EQ(d.infoText->GetText(), "Wear it at once.");
    EXPECT_EQ(d.priceText->GetText(), "250");
    EXPECT_EQ(d.positiveButtonText->GetText(), "YES");
    EXPECT_EQ(d.negativeButtonText->GetText(), "NO");
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::LevelMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::LevelMenu);
    // The coin icon stands to the left of the price, at its height.
    const engine::Vec3 icon = d.myCoinIcon->Node().Position(), price = d.priceText->Node().Position();
    EXPECT_LT(icon.x, price.x - 60.0f);
    EXPECT_FLOAT_EQ(icon.y, price.y);

    ButtonSound().Stop();
    TapOn(m, *d.positiveButton);
    EXPECT_EQ(positive, 1);
    EXPECT_TRUE(ButtonSound().IsPlaying()) << "the positive press plays \"Button\"";
    EXPECT_FLOAT_EQ(ButtonSound().pitch, 1.0f);
    EXPECT_TRUE(m.Ui().PopUpOpen()) << "the dialog stays after the positive press";
    EXPECT_TRUE(m.Scene().Tweens().IsTweening(d.infoText->Node())) << "the info text pulses";
    TapOn(m, *d.positiveButton);
    EXPECT_EQ(positive, 2) << "it may be pressed again";
    m.game.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(d.infoText->Node().LocalScale().x, 1.0f) << "the pulse ends where it began";
    EXPECT_EQ(d.GetComponent<engine::ui::Image>()->color, d.defaultBgColor) << "the green flash goes back";

    TapOn(m, *d.negativeButton);
    m.game.Step();
    EXPECT_FALSE(m.Ui().PopUpOpen());
    EXPECT_EQ(DialogCount(m), 0);
    EXPECT_EQ(positive, 2) << "the negative press runs no positive action";
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::MainMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
}

TEST(PopUp, ASecondCallRefillsTheOneDialogWithoutOpeningItAgain) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    std::string ran;
    m.Ui().PopUp(
        "A", "first", "", 1, [&] { ran += "+first "; }, [&] { ran += "-first "; });
    m.game.Step(6);  // 0.1 s into the opening scale
    const float scaleBefore = Dialog(m).Node().LocalScale().x;
    ASSERT_GT(scaleBefore, 0.75f);
    m.Ui().PopUp(
        "B", "second", "", 2, [&] { ran += "+second "; }, [&] { ran += "-second "; }, "BUY", "LATER");
    EXPECT_EQ(DialogCount(m), 1);
    EXPECT_FLOAT_EQ(Dialog(m).Node().LocalScale().x, scaleBefore) << "no second opening animation";
    m.game.StepSeconds(0.3f);
    PopUpController& d = Dialog(m);
    EXPECT_FLOAT_EQ(d.Node().LocalScale().x, 1.0f);
    EXPECT_EQ(d.header->GetText(), "second");
    EXPECT_EQ(d.priceText->GetText(), "2");
    EXPECT_EQ(d.positiveButtonText->GetText(), "BUY");
    EXPECT_EQ(d.negativeButtonText->GetText(), "LATER");
    TapOn(m, *d.positiveButton);
    TapOn(m, *d.negativeButton);
    EXPECT_EQ(ran, "+second -second ");
}

TEST(PopUp, OpenedInPlayAndClosedItPutsPlayBack) {
    MainGame m;
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, GameState::InGame);
    m.Ui().PopUp("T", "H", "I", 10, [] {});
    m.game.Step(30);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::LevelMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::LevelMenu);
    m.Ui().PopUpClose();
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame);
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    EXPECT_FALSE(m.Ui().PopUpOpen());
    // With no dialog left, another close does nothing.
    m.game.Step();
    m.Ui().PopUpClose();
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame);
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    EXPECT_FALSE(m.Ui().OpenPopUp());
}

TEST(PopUp, ACloseWithNoDialogChangesNothing) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    m.Ui().PopUpClose();
    m.game.Step();
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::MainMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
    EXPECT_EQ(DialogCount(m), 0);
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
}

// Opened and closed before its first frame: the states it restores are those it was
// opened in, and play still starts.
TEST(PopUp, ADialogClosedInTheFrameItOpenedLeavesTheMainMenuAsItWas) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    m.Ui().PopUp("T", "H", "I", 1, [] {});
    m.Ui().PopUpClose();
    m.game.Step(2);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::MainMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
    EXPECT_EQ(DialogCount(m), 0);
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
}

// A dialog opened as the level is won: the level ends by itself underneath and the next
// main menu comes up. Closing the dialog then keeps that main menu instead of bringing
// back the states of the level that ended.
TEST(PopUp, ClosingAfterTheLevelEndedUnderneathKeepsTheNewStates) {
    // The failure screen's decay bar ends the level by itself, ten seconds on.
    MainGame m;
    m.StartPlaying();
    m.Gameplay().Lose();
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Ui().ActiveUIState() == UIState::FailLevel; }, 300));
    m.Ui().PopUp("T", "H", "I", 1, [] {});
    m.game.Step(2);
    ASSERT_EQ(m.Gameplay().gameState, GameState::LevelMenu);
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Gameplay().player; }, 1200));
    ASSERT_TRUE(m.game.StepUntil([&] { return bool(m.Gameplay().player); }, 10));
    ASSERT_TRUE(m.WaitForMainMenu());
    m.Ui().PopUpClose();
    m.game.Step();
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::MainMenu);
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame) << "the next level can be played";
}

// A module table without the dialog fails in PopUp, before anything changes.
TEST(PopUp, WithoutItsModulePopUpFailsNamingIt) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    m.Ui().UnloadModule("UIPopUp");
    try {
        m.Ui().PopUp("T", "H", "I", 1, [] {});
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("UIPopUp"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(m.Ui().OpenPopUp());
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
}

// The dialog drawn over the main menu, written to popup_test.png in the build folder for
// a person to look at: the coin stands clear of the price's digits, the buttons show
// their colours, and the positive press flashes the panel green.
TEST(PopUp, TheDialogDrawsWithItsCoinBesideThePrice) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    gl.Draw(m.Scene());
    const engine::Color skyBefore = gl.Pixel(360, 1240), groundBefore = gl.Pixel(360, 60);
    m.Ui().PopUp(
        "NEW HAT", "Buy the crown?", "Worn at once on every level.", 1250, [] {}, nullptr, "BUY", "LATER");
    m.game.StepSeconds(0.4f);
    PopUpController& d = Dialog(m);
    gl.Draw(m.Scene());
    // The backdrop: black at half strength over everything outside the dialog.
    for (auto [before, after] : {std::pair{skyBefore, gl.Pixel(360, 1240)}, std::pair{groundBefore, gl.Pixel(360, 60)}})
        EXPECT_TRUE(Near(after, engine::Color(before.r * 0.5f, before.g * 0.5f, before.b * 0.5f, 1.0f), 0.03f))
            << before.r << " " << before.g << " " << before.b << " -> " << after.r << " " << after.g << " " << after.b;
    EXPECT_TRUE(gl.SavePng((std::filesystem::path(ORB_BINARY_DIR) / "popup_test.png").string()));

    auto rectOf = [](const engine::SceneObject& o) {
        return o.GetComponent<engine::ui::RectTransform>()->ScreenRect();
    };
    const auto coin = rectOf(d.myCoinIcon->Object());
    const auto price = rectOf(d.priceText->Object());
    const float firstDigit = price.Center().x + d.priceText->FirstCharacterTopLeft().x;
    EXPECT_LT(coin.max.x, firstDigit) << "the coin is left of the digits";
    EXPECT_GT(coin.max.x, firstDigit - 60.0f) << "and beside them";
    // The coin's rim, below its star: gold.
    const engine::Color rim = gl.Pixel(int(coin.Center().x), int(coin.Center().y - coin.Height() * 0.3f));
    EXPECT_GT(rim.r, 0.8f);
    EXPECT_LT(rim.b, 0.45f) << "coin gold";
    const auto yes = rectOf(d.positiveButton->Object()), no = rectOf(d.negativeButton->Object());
    EXPECT_TRUE(Near(gl.Pixel(int(yes.min.x) + 20, int(yes.Center().y)),
                     engine::Color::Bytes(0x3C, 0xC4, 0x5A), 0.08f));
    EXPECT_TRUE(Near(gl.Pixel(int(no.min.x) + 20, int(no.Center().y)), engine::Color::Bytes(0xE8, 0x50, 0x4A),
                     0.08f));
    const auto panel = rectOf(d.Object());
    const engine::Vec2 corner{panel.min.x + 40, panel.max.y - 80};
    EXPECT_TRUE(Near(gl.Pixel(int(corner.x), int(corner.y)), engine::Color(1, 1, 1, 1), 0.05f))
        << "a white panel";

    d.positiveButton->Click();
    m.game.StepSeconds(0.25f);
    gl.Draw(m.Scene());
    const engine::Color flash = gl.Pixel(int(corner.x), int(corner.y));
    EXPECT_GT(flash.g, 0.9f);
    EXPECT_LT(flash.r, 0.2f) << "green at the top of the flash";
}
