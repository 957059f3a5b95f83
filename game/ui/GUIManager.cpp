#include "game/ui/GUIManager.h"

#include <stdexcept>

#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/BestAdManager.h"

namespace game {

void GUIManager::Awake() {
    RootManager::uiManager = this;
}

void GUIManager::Start() {
    SetUIState(UIState::MainMenu);
}

void GUIManager::SetUIState(UIState uiState, bool, int, float, const std::string&, const std::string&, bool,
                            bool, float, float, std::optional<ShopItem>) {
    if (_isTransition) return;
    _currentLevel = PlayerPreferences::Instance().GetLevel();
    switch (uiState) {
        case UIState::MainMenu:
            KillEndLevelUI();
            guiActiveState = UIState::MainMenu;
            break;
        case UIState::InGame:
            KillEndLevelUI();
            guiActiveState = UIState::InGame;
            break;
        case UIState::FailLevel:
            EndLevelUI(EndScreenType::Fail);
            break;
        case UIState::SuccessLevel:
            EndLevelUI(EndScreenType::Success);
            break;
        default:
            throw std::out_of_range("SetUIState: uiState is out of range: " + std::to_string(int(uiState)));
    }
}

void GUIManager::UIStateOverride(UIState uistate, GameState gamestate) {
    gameplayManager()->gameState = gamestate;
    guiActiveState = uistate;
}

void GUIManager::SetPlayerName(const std::string&) {}

void GUIManager::HandleWinInterface() {
    SetUIState(UIState::SuccessLevel, false, gameplayManager()->collectedCoins,
               gameplayManager()->GameSettings->winBonusCoinMultiplier, "SKIP LEVEL?", "RETRY", true, false,
               0.0f, 0.0f, std::nullopt);
}

void GUIManager::HandleLoseInterface() {
    SetUIState(UIState::FailLevel);
}

void GUIManager::EndLevelUI(EndScreenType screenType) {
    guiActiveState = screenType == EndScreenType::Fail ? UIState::FailLevel : UIState::SuccessLevel;
    adManager()->LevelCompleted(screenType == EndScreenType::Success);
}

void GUIManager::KillEndLevelUI() {}

void GUIManager::InterstitialAdCompleted(bool isWin) {
    animManager()->CallAfter(
        [this, isWin] {
            if (isWin)
                levelManager()->OnLevelSuccess(true);
            else
                levelManager()->OnLevelFail();
            EndCurrentLevel();
        },
        0.2f);
}

void GUIManager::EndCurrentLevel() {
    gameplayManager()->EndSession();
    SetUIState(UIState::MainMenu);
}

}  // namespace game
