/*
 * Completes levels and reward requests at once and keeps the reward item. A caller fills
 * currentRewardedContext and, for a shop unlock, currentShopItem, then calls RewardedCompleted,
 * which pays out through ShopManager or PlayerPreferences and clears the request.
 * ShopManager::ItemBought calls back into IterateCurrentUnlockItem when the item bought is the
 * reward item.
 */
#include "game/economy/BestAdManager.h"

#include <algorithm>

#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/ShopManager.h"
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
    // Only the saved copy is capped: 90 in memory becomes 110, while 100 is written.
    PlayerPreferences::Instance().SaveUnlockItemProgress(std::min(currentUnlockProgress, 100));
}

void BestAdManager::RewardedCompleted() {
    switch (currentRewardedContext) {
        case RewardedContext::ShopUnlock:
            if (currentShopItem) shopManager()->ItemBought(*currentShopItem, false);
            break;
        case RewardedContext::ClaimItem:
            if (currentUnlockItem) shopManager()->ItemBought(*currentUnlockItem, true);
            break;
        case RewardedContext::MultiplyCoin: {
            GameplayManager& gm = *gameplayManager();
            // Both multipliers count as at least 1, so neither can shrink the coins: 50 coins with
            // a win multiplier of 2 and an extraMultiplierAmount of 4 give 2 * 50 * 3 = 300.
            const float amount = std::max(1.0f, gm.GameSettings->winBonusCoinMultiplier) *
                                 float(gm.collectedCoins) *
                                 std::max(1.0f, uiManager()->extraMultiplierAmount - 1.0f);
            PlayerPreferences::Instance().AddCoin(int32_t(amount));
            break;
        }
        default:
            break;
    }
    lastRewardedLevel = levelManager()->currentLevel();
    // Cleared whatever the branch did, so a repeated call without a new context pays nothing.
    currentShopItem.reset();
    currentRewardedContext = RewardedContext::None;
}

void BestAdManager::IterateCurrentUnlockItem(bool resetProgress) {
    // With no reward item yet, uid -1 keeps the comparison below from excluding an entry with a
    // uid of 0 or more.
    const ShopItem current = currentUnlockItem.value_or(ShopItem(-1, ItemType::Hat));
    std::optional<ShopItem> next;
    ShopManager& shop = *shopManager();
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (const ShopManager::GameAvailableItem& entry : *shop.GetAvailableItemsFor(type)) {
            if (entry.itemUnlocked || entry.itemSource != ItemSource::Shop) continue;
            if (entry.itemUID == current.uid && entry.itemType == current.itemType) continue;
            next = ShopItem(entry.itemUID, entry.itemType);
            break;
        }
        // The inner break leaves only one type's list; this one keeps a found hat from being
        // replaced by a skin.
        if (next) break;
    }
    currentUnlockItem = next;
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    prefs.SaveUnlockItem(currentUnlockItem);
    if (resetProgress) {
        currentUnlockProgress = 0;
        prefs.SaveUnlockItemProgress(0);
    }
}

}  // namespace game
