#include "game/ui/PauseController.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Signals.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/HitStop.h"
#include "game/core/KeltoExtensions.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUIController.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PopUpController.h"
#include "game/ui/UiLookup.h"

namespace game {

using namespace ui_lookup;

void PauseController::Awake() {
    // A quit action assigned before Awake is kept; otherwise the engine's own stop request is
    // used.
    if (!quit) quit = [] { engine::RequestStop(); };
}

void PauseController::Start() {
    if (!pauseButtonPrefab) return;
    engine::SceneObject& button = Scene().Instantiate(*pauseButtonPrefab, &Child(Object(), "SafeArea"));
    pauseButton_ = &ComponentOf<engine::ui::Button>(button, "button");
    pauseButton_->onClick.AddListener([this] { Pause(); });
    button.SetActive(false);
}

bool PauseController::CanPause() const {
    const GUIManager& ui = *uiManager();
    const GameState game = gameplayManager()->gameState;
    const bool menuOrPlay = (ui.ActiveUIState() == UIState::MainMenu && game == GameState::MainMenu) ||
                            (ui.ActiveUIState() == UIState::InGame && game == GameState::InGame);
    return menuOrPlay && !ui.InTransition() && !ui.TransitionCardUp() && !ui.PopUpOpen() && !paused_;
}

void PauseController::Pause() {
    if (!CanPause()) return;
    GUIManager& ui = *uiManager();
    // "RESUME" is the prominent (positive) action and closes the dialog; "QUIT" is the
    // secondary one.
    ui.PopUp(
        Title, Question, Info, 0, [this] { Resume(); }, [this] { quit(); }, "RESUME", "QUIT");
    // No price on this dialog: the settings stand there.
    PopUpController* dialog = ui.OpenPopUp();
    if (dialog) {
        if (dialog->priceText) dialog->priceText->Object().SetActive(false);
        if (dialog->myCoinIcon) dialog->myCoinIcon->Object().SetActive(false);
    }
    if (settingsPrefab) {
        engine::SceneObject& row = Scene().Instantiate(*settingsPrefab, dialog ? &dialog->Object() : nullptr);
        settings_ = &row;
        using Setting = GUIManager::Setting;
        const std::pair<const char*, Setting> switches[] = {{"Sound", Setting::Sound},
                                                            {"Music", Setting::Music},
                                                            {"Vibration", Setting::Vibration},
                                                            {"LeftHanded", Setting::LeftHanded}};
        for (const auto& [name, setting] : switches) {
            auto& button = ComponentOf<engine::ui::Button>(Child(row, name), "button");
            ui.AddSwitchView(setting, button);
            button.onClick.AddListener([setting = setting] { uiManager()->ToggleSetting(setting); });
        }
    }
    // A hit-stop ends here: the game comes back at normal speed, not slowed.
    if (HitStop* stop = HitStop::active.Get()) stop->End();
    heldTimeScale_ = Scene().Time().timeScale;
    Scene().SetTimeScale(0.0f);
    audioManager()->StopFootSteps();  // the run resumes them when it goes on
    paused_ = true;
}

void PauseController::Resume() {
    if (!paused_) return;
    GUIManager& ui = *uiManager();
    // Closed as its own: the negative button would quit.
    if (ui.PopUpOpen()) {
        if (PopUpController* dialog = ui.OpenPopUp()) dialog->ClosePopUp();
        ui.PopUpClosed();
    }
    RestoreClock();
}

void PauseController::RestoreClock() {
    if (!paused_) return;
    paused_ = false;
    Scene().SetTimeScale(heldTimeScale_);
}

void PauseController::Update() {
    GUIManager& ui = *uiManager();
    // However the dialog went, the clock does not stay stopped without it.
    if (paused_ && !ui.PopUpOpen()) RestoreClock();
    const engine::Input& input = Scene().Service<engine::Input>();
    // A controller's Start or Back does what Escape does; its B closes the shop or the pause.
    ShopManager* shop = shopManager().Get();
    if (input.KeyDown(engine::Key::Escape) || input.PadPressed(engine::PadButton::Start) ||
        input.PadPressed(engine::PadButton::Back)) {
        if (shop && shop->activeUiController)
            shop->activeUiController->CloseShop();  // the shop closes first
        else if (paused_)
            Resume();
        else
            Pause();
    } else if (input.PadPressed(engine::PadButton::B)) {
        if (shop && shop->activeUiController)
            shop->activeUiController->CloseShop();
        else if (paused_)
            Resume();
    }
    // Outside play the controller's d-pad and A work the interface's buttons.
    const bool inPlay = ui.ActiveUIState() == UIState::InGame &&
                        gameplayManager()->gameState == GameState::InGame && !paused_ && !ui.PopUpOpen();
    engine::ui::UiSystem::Of(Scene()).SetPadNavigation(!inPlay);
    if (pauseButton_) {
        const bool playing = ui.ActiveUIState() == UIState::InGame &&
                             gameplayManager()->gameState == GameState::InGame && !paused_;
        if (pauseButton_->Object().ActiveSelf() != playing) pauseButton_->Object().SetActive(playing);
    }
}

}  // namespace game
