#include "game/core/LevelManager.h"

#include "engine/analytics/AnalyticsClient.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/RewardProgress.h"

namespace game {

namespace {
// Remainder truncated toward zero; a remainder by 0 leaves the number as it is.
int64_t Rem(int64_t a, int64_t b) {
    return b == 0 ? a : a % b;
}
}  // namespace

int32_t LevelManager::MapLevel(int32_t level, int32_t numLevels, int32_t numSkipLevels) {
    const int64_t l = level, n = numLevels, s = numSkipLevels;
    if (l > n && 0 < s && s < n) return int32_t(s + Rem(l - n - 1, n - s) + 1);
    return int32_t(Rem(l - 1, n) + 1);
}

void LevelManager::Awake() {
    RootManager::levelManager = this;
    engine::AnalyticsClient::Initialize();
    currentLevel_ = PlayerPreferences::Instance().GetLevel();
    prefabLevel_ = GetPrefabLevelToPlay(currentLevel_);
    if (currentLevel_ < 1) {
        // Levels count from 1: a saved level below it maps to no template. The failure is
        // logged as building that level logs it, and then play starts again from level 1
        // (saved) instead of a main menu that could never start a level.
        try {
            (void)GameplayManager::LoadLevelTemplate(prefabLevel_, currentLevel_);
        } catch (const engine::ResourceNotFound& e) {
            engine::Log::Error("{}", e.what());
        }
        engine::Log::Warning("saved level {} is below 1: play starts again from level 1", currentLevel_);
        PlayerPreferences::Instance().SaveLevel(1);
        currentLevel_ = 1;
        prefabLevel_ = GetPrefabLevelToPlay(1);
    }
}

namespace {
int32_t LevelBonus() {
    const GameplayManager& gm = *gameplayManager();
    return GameplayManager::BonusCoins(gm.collectedCoins, gm.GameSettings->winBonusCoinMultiplier);
}
}  // namespace

void LevelManager::RecordWin() {
    const int32_t progress = rewardProgress()->AdvanceForWin();
    PlayerPreferences::Instance().SaveLevelResult(true, LevelBonus(), progress);
}

void LevelManager::RecordLoss() {
    PlayerPreferences::Instance().SaveLevelResult(false, LevelBonus(), 0);
}

void LevelManager::OnLevelSuccess() {
    OnLevelEnd(PlayerPreferences::Instance().GetLevel());
}

void LevelManager::OnLevelFail() {
    OnLevelEnd(PlayerPreferences::Instance().GetLevel());
}

void LevelManager::OnLevelSkip() {
    // The loss was counted when the level was lost; the skip adds only the next level.
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    prefs.IncreaseLevel();
    OnLevelEnd(prefs.GetLevel());
}

void LevelManager::OnLevelEnd(int32_t level) {
    currentLevel_ = level;
    prefabLevel_ = GetPrefabLevelToPlay(level);
    StartRoutine(PrepareNewLevel());
}

engine::Routine LevelManager::PrepareNewLevel() {
    // In the frame the result is reported the old world is torn down (EndSession);
    // the new one is built in the next.
    co_await engine::NextFrame{};
    gameplayManager()->SetupGame(prefabLevel_);
}

}  // namespace game
