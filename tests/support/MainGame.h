#pragma once
// The real main scene, headless, with a scripted pointer: the game as a player meets it
// on a first run (or on a run whose save a test prepared before the scene loads).
#include <functional>
#include <string>

#include "engine/core/Template.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/ui/EndLevelUIController.h"
#include "game/ui/GUIManager.h"
#include "support/TestGame.h"

namespace testing_support {

class MainGame {
public:
    // `beforeLoad` may write the save (and change nothing else) before the scene loads.
    explicit MainGame(const std::function<void(engine::PrefsStore&)>& beforeLoad = {}, uint64_t seed = 1)
        : game("", seed) {
        if (beforeLoad) beforeLoad(game.Prefs());
        engine::ui::UiSystem::Of(game.Scene()).SetInput(&input);
        game.Scene().Instantiate(*game.Assets().Load<engine::Template>("Scenes/Main"));
    }

    TestGame game;
    engine::ui::ScriptedUiInput input{{720.0f, 1280.0f}};

    game::GameplayManager& Gameplay() { return *game::gameplayManager(); }
    game::GUIManager& Ui() { return *game::uiManager(); }
    game::LevelManager& Levels() { return *game::levelManager(); }
    engine::Scene& Scene() { return game.Scene(); }
    int Frame() { return int(game.Scene().Time().frameCount); }

    // A press and release at a screen point (pixels, origin bottom-left), played out.
    void Tap(engine::Vec2 at) {
        input.Tap(at);
        while (input.Pending() > 0) game.Step();
    }
    // A tap on the start control, clear of every main-menu widget.
    void TapToStart() { Tap({360.0f, 600.0f}); }
    // Steps until the main menu has been recorded, its entry is over and no island card
    // covers it (the card takes every press for its 2.9 s).
    bool WaitForMainMenu(int maxFrames = 240) {
        return game.StepUntil(
            [this] {
                return Ui().ActiveUIState() == game::UIState::MainMenu && !Ui().InTransition() &&
                       !Ui().TransitionCardUp();
            },
            maxFrames);
    }
    // Waits for the end-level screen and for its button to stand still on screen (after
    // the footer's entry, and on a completed fill after the claim has come up), then taps
    // it: after a win the rewarded button (the multiplier or the claim), after a loss
    // "RETRY", which scales in 3 s after the opening. Returns false when no such button
    // came up within `maxFrames`.
    bool TapEndScreenButton(int maxFrames = 60 * 8) {
        auto button = [this]() -> engine::ui::Button* {
            game::EndLevelUIController* s = Ui().EndLevelScreen();
            if (!s) return nullptr;
            return s->Screen() == game::EndScreen::Fail ? s->InterstitialButton() : s->RewardedButton();
        };
        auto ready = [this, &button] {
            game::EndLevelUIController* s = Ui().EndLevelScreen();
            engine::ui::Button* b = button();
            if (!b || !b->Object().ActiveInHierarchy() || !b->Interactable()) return false;
            auto& tweens = game.Scene().Tweens();
            if (s->Screen() == game::EndScreen::Fail &&
                (tweens.IsTweening(b->Object().Node()) || b->Object().Node().LocalScale().x != 1.0f))
                return false;
            const engine::SceneObject& footer = *s->PanelOf(game::EndLevelUIController::Panel::Footer);
            return !tweens.IsTweening(footer.Node()) && footer.Node().LocalScale().x == 1.0f &&
                   b->Object().Node().LocalScale().x >= 0.9f;
        };
        if (!game.StepUntil(ready, maxFrames)) return false;
        Tap(button()->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center());
        return true;
    }
    // From the main menu into play, as a player does it.
    void StartPlaying() {
        WaitForMainMenu();
        TapToStart();
    }
};

}  // namespace testing_support
