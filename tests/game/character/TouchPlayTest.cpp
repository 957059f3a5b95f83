// Fingers on the real main scene as SDL delivers them to the window: finger events pushed
// into SDL's queue (with the mouse events SDL makes from touches, marked with its touch
// mouse id), polled by the window, read by the interface and the character. The window is
// the offscreen kind: no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Window.h"
#include "engine/ui/RectTransform.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/Player.h"
#include "game/ui/GUIManager.h"
#include "support/TestGame.h"

namespace {

using engine::Vec2;

class TouchPlay : public testing::Test {
protected:
    void SetUp() override {
        if (engine::Result<void> opened = window.Open("touch", 360, 640, engine::Window::Mode::Offscreen);
            !opened)
            GTEST_SKIP() << "no offscreen window here: " << opened.Text();
        game.emplace("");
        game->Scene().Service<engine::Screen>().SetWindowSize(window.Width(), window.Height());
        game->Scene().Instantiate(*game->Assets().Load<engine::Template>("Scenes/Main"));
    }
    // One frame: what SDL holds is polled, then the game steps.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            window.Poll(&game->Scene().Service<engine::Input>(), &game->Scene().Service<engine::Screen>());
            game->Step();
        }
    }
    // A finger at render pixels `at` (origin bottom-left), with the mouse event SDL makes
    // from it at the same spot unless `mouseAt` puts it elsewhere.
    void Finger(Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / 720.0f;
        e.tfinger.y = 1.0f - at.y / 1280.0f;
        SDL_PushEvent(&e);
    }
    void TouchMouse(Uint32 type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        const int x = int(at.x / 2.0f), y = int((1280.0f - at.y) / 2.0f);
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    game::GameplayManager& Gameplay() { return *game::gameplayManager(); }

    engine::Window window;
    std::optional<testing_support::TestGame> game;
};

TEST_F(TouchPlay, ASwipeRunsAFingerOnTheJoystickCastsBesideItAndLiftingBothEndsBoth) {
    ASSERT_TRUE(game->StepUntil(
        [] {
            return game::uiManager() && game::uiManager()->ActiveUIState() == game::UIState::MainMenu &&
                   !game::uiManager()->InTransition();
        },
        120));
    // A tap on the start control.
    Finger(SDL_FINGERDOWN, 1, {360, 600});
    TouchMouse(SDL_MOUSEBUTTONDOWN, {360, 600});
    Frame();
    Finger(SDL_FINGERUP, 1, {360, 600});
    TouchMouse(SDL_MOUSEBUTTONUP, {360, 600});
    Frame(30);
    ASSERT_EQ(Gameplay().gameState, game::GameState::InGame);

    // A swipe right runs right; the mouse events made from it, even where they land far
    // to the left, count for nothing.
    Finger(SDL_FINGERDOWN, 2, {300, 700});
    TouchMouse(SDL_MOUSEBUTTONDOWN, {300, 700});
    Frame();
    Finger(SDL_FINGERMOTION, 2, {340, 700});
    TouchMouse(SDL_MOUSEMOTION, {20, 700});
    Frame(15);
    EXPECT_GT(Gameplay().player->rigidBody->Velocity().x, 1.0f) << "runs right, once";

    // A second finger on the joystick casts while the first is held.
    auto* joystick = game->Scene().FindWithTag("Joystick");
    ASSERT_NE(joystick, nullptr);
    const Vec2 stick = joystick->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    Finger(SDL_FINGERDOWN, 3, stick);
    Frame();
    Finger(SDL_FINGERMOTION, 3, stick + Vec2(0, 60));
    Frame(10);
    game::CharCaster& caster = *Gameplay().player->gameObject->GetComponent<game::CharCaster>();
    auto& input = *Gameplay().player->gameObject->GetComponent<game::CharInputController>();
    EXPECT_TRUE(caster.isCasting) << "the second finger works the joystick";
    EXPECT_FALSE(input.isTouching) << "and stands the character still";

    // Every finger lifted ends both.
    Finger(SDL_FINGERUP, 2, {340, 700});
    TouchMouse(SDL_MOUSEBUTTONUP, {340, 700});
    Finger(SDL_FINGERUP, 3, stick + Vec2(0, 60));
    Frame();
    EXPECT_FALSE(caster.isCasting);
    EXPECT_FALSE(input.isTouching);
}

}  // namespace
