// A game controller plays the whole game on the real main scene: A starts play, the
// sticks run and cast, Start pauses, the d-pad moves the focus over the dialog's buttons
// and A takes one, B closes the pause and the shop. The controller's events are fed as
// the window feeds them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/character/CharCaster.h"
#include "game/core/Player.h"
#include "game/economy/ShopManager.h"
#include "game/ui/PauseController.h"
#include "game/ui/PopUpController.h"
#include "support/MainGame.h"

namespace {

using engine::InputEvent;
using engine::PadAxis;
using engine::PadButton;
using game::GameState;
using testing_support::MainGame;

struct Pad {
    MainGame& m;
    engine::Input& In() { return m.Scene().Service<engine::Input>(); }
    // A button pressed and let go over two frames, as a thumb does.
    void Press(PadButton b) {
        In().Feed(InputEvent::PadButtonEvent(InputEvent::Kind::PadDown, b));
        m.game.Step();
        In().Feed(InputEvent::PadButtonEvent(InputEvent::Kind::PadUp, b));
        m.game.Step();
    }
    void Stick(PadAxis a, float v) { In().Feed(InputEvent::PadAxisEvent(a, v)); }
};

// The text a button shows (its own or a child's).
std::string Label(engine::ui::Button& b) {
    std::vector<engine::SceneNode*> nodes{&b.Node()};
    while (!nodes.empty()) {
        engine::SceneNode* n = nodes.back();
        nodes.pop_back();
        if (auto* t = n->Object().GetComponent<engine::ui::Text>()) return t->GetText();
        for (engine::SceneNode* c : n->Children()) nodes.push_back(c);
    }
    return {};
}

game::PauseController& Pause(MainGame& m) {
    return *m.Ui().GetComponent<game::PauseController>();
}

TEST(Pad, AStartsPlayTheSticksRunAndCastAndStartPauses) {
    MainGame m;
    Pad pad{m};
    ASSERT_TRUE(m.WaitForMainMenu());
    pad.Press(PadButton::A);
    m.game.Step(30);
    ASSERT_EQ(m.Gameplay().gameState, GameState::InGame) << "A on the main menu starts play";

    pad.Stick(PadAxis::LeftX, 0.9f);
    m.game.Step(20);
    EXPECT_GT(m.Gameplay().player->rigidBody->Velocity().x, 1.0f) << "the left stick runs right";
    pad.Stick(PadAxis::LeftX, 0.0f);
    m.game.Step(30);

    game::CharCaster& caster = *m.Gameplay().player->gameObject->GetComponent<game::CharCaster>();
    pad.Stick(PadAxis::RightY, 0.8f);
    m.game.Step(20);
    EXPECT_TRUE(caster.isCasting) << "the right stick casts";
    EXPECT_GT(caster.castDirection.y, 0.0f) << "and steers the sphere up";
    pad.Stick(PadAxis::RightY, 0.0f);
    m.game.Step();
    EXPECT_FALSE(caster.isCasting) << "let go, it bursts";

    EXPECT_FALSE(engine::ui::UiSystem::Of(m.Scene()).PadNavigation()) << "in play the d-pad runs";
    pad.Press(PadButton::Start);
    EXPECT_TRUE(Pause(m).Paused());
    EXPECT_TRUE(engine::ui::UiSystem::Of(m.Scene()).PadNavigation());
    pad.Press(PadButton::B);
    EXPECT_FALSE(Pause(m).Paused()) << "B closes the dialog";
}

TEST(Pad, TheDpadMovesTheFocusOverTheDialogAndATakesTheFocusedButton) {
    MainGame m;
    Pad pad{m};
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, GameState::InGame);
    pad.Press(PadButton::Start);
    ASSERT_TRUE(Pause(m).Paused());
    m.game.Step(30);  // the dialog comes in

    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(m.Scene());
    pad.Press(PadButton::DpadDown);
    engine::ui::Button* first = ui.PadFocus();
    ASSERT_NE(first, nullptr) << "the first press focuses a button of the dialog";
    EXPECT_TRUE(first->PadFocused()) << "and the button shows it";
    // The other choice lies beside or below it; one of the four ways reaches it.
    engine::ui::Button* other = nullptr;
    for (PadButton way :
         {PadButton::DpadRight, PadButton::DpadLeft, PadButton::DpadDown, PadButton::DpadUp}) {
        pad.Press(way);
        if (ui.PadFocus() != first) {
            other = ui.PadFocus();
            break;
        }
    }
    ASSERT_NE(other, nullptr) << "the d-pad moves the focus to the dialog's other button";
    EXPECT_FALSE(first->PadFocused());
    EXPECT_TRUE(other->PadFocused());
    EXPECT_NE(other, Pause(m).PauseButton()) << "only the dialog's buttons: the play screen lies under it";

    // Step by step towards the button that reads "RESUME", and A takes it.
    engine::ui::Button* resume = nullptr;
    std::vector<engine::SceneNode*> nodes{&m.Ui().OpenPopUp()->Node()};
    while (!nodes.empty() && !resume) {
        engine::SceneNode* n = nodes.back();
        nodes.pop_back();
        if (auto* b = n->Object().GetComponent<engine::ui::Button>(); b && Label(*b) == "RESUME") resume = b;
        for (engine::SceneNode* c : n->Children()) nodes.push_back(c);
    }
    ASSERT_NE(resume, nullptr);
    auto centre = [](engine::ui::Button* b) {
        return b->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    };
    for (int i = 0; i < 10 && ui.PadFocus() != resume; ++i) {
        const engine::Vec2 d = centre(resume) - centre(ui.PadFocus());
        pad.Press(std::abs(d.x) > std::abs(d.y) ? (d.x > 0 ? PadButton::DpadRight : PadButton::DpadLeft)
                                                : (d.y > 0 ? PadButton::DpadUp : PadButton::DpadDown));
    }
    ASSERT_EQ(ui.PadFocus(), resume) << "the d-pad reaches RESUME";
    pad.Press(PadButton::A);
    m.game.Step(30);
    EXPECT_FALSE(Pause(m).Paused()) << "A on the focused RESUME closes the pause";
}

TEST(Pad, BClosesTheShop) {
    MainGame m;
    Pad pad{m};
    ASSERT_TRUE(m.WaitForMainMenu());
    game::ShopManager& shop = *game::RootManager::shopManager.Get();
    ASSERT_TRUE(shop.shopButton);
    shop.shopButton->Click();
    m.game.Step(30);
    ASSERT_TRUE(shop.activeUiController) << "the shop is open";
    pad.Press(PadButton::B);
    m.game.Step(30);
    EXPECT_FALSE(shop.activeUiController) << "B closed it";
}

}  // namespace
