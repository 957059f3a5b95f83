#include "game/economy/BestAdManager.h"

#include <algorithm>

#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/ui/GUIManager.h"

namespace game {

void BestAdManager::Awake() {
    RootManager::adManager = this;
}

void BestAdManager::LevelCompleted(bool isWin) {
    isCurrentLevelWin = isWin;
    currentInterstitialCounter += 1;
    InterstitialCompleted();
}

void BestAdManager::InterstitialCompleted() {
    uiManager()->InterstitialAdCompleted(isCurrentLevelWin);
}

void BestAdManager::IncreaseUnlockProgress() {
    currentUnlockProgress += UNLOCK_ITEM_PROGRESS;
    PlayerPreferences::Instance().SaveUnlockItemProgress(std::min(currentUnlockProgress, 100));
}

}  // namespace game
