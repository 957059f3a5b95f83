/*
 * Settles each reward inside the call that requests it, and moves one locked shop item toward
 * being earned. A request leaves its context and win flag in shared members, so both must be set
 * before RewardedCompleted, which pays out through the shop or the player's coins, reports
 * end-level contexts to the interface and clears the request. Start restores the saved reward item
 * and its progress. IterateCurrentUnlockItem picks the following item; ShopManager::ItemBought
 * calls back into it when the reward item itself is acquired.
 */
#include "game/economy/BestAdManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/RewardScreens.h"
#include "game/economy/ShopManager.h"

namespace game {

namespace {

// Null for a type outside the two. InCatalogue tests for that because its item can come from a
// save; IterateCurrentUnlockItem passes just Hat and Skin and dereferences directly.
const std::vector<ShopManager::GameAvailableItem>* CatalogueOf(const ShopManager& shop, ItemType type) {
    switch (type) {
        case ItemType::Hat:
            return &shop.availableHatItems;
        case ItemType::Skin:
            return &shop.availableSkinItems;
    }
    return nullptr;
}

}  // namespace

void BestAdManager::Awake() {
    RootManager::adManager = this;
    RootManager::rewardProgress = engine::Ref<RewardProgress>(this, LifeToken());
}

// The load reaches the shop through RootManager, which ShopManager fills in its own Awake, so it
// waits for Start.
void BestAdManager::Start() {
    LoadCurrentUnlockItem();
}

void BestAdManager::ShowRewardedWith(RewardedContext context, bool isWin) {
    isCurrentLevelWin = isWin;
    currentRewardedContext = context;
    RewardedCompleted();
}

// 10 coins with a win bonus of 1.5 and an extra multiplier of 3 give 1.5 x 10 x 2 = 30. An extra
// multiplier of 2 or less leaves the factor at 1.
int32_t BestAdManager::MultipliedCoins(int32_t collected, float winBonusCoinMultiplier,
                                       float extraMultiplier) {
    const float amount =
        std::max(1.0f, winBonusCoinMultiplier) * float(collected) * std::max(1.0f, extraMultiplier - 1.0f);
    // Converting NaN or an out-of-range float to an integer is undefined, so these cases leave
    // first. As a float 2147483647 rounds up to 2147483648, hence the >= in the next test.
    if (std::isnan(amount)) return 0;
    if (amount >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (amount <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(amount);
}

void BestAdManager::RewardedCompleted() {
    const RewardedContext context = currentRewardedContext;
    switch (context) {
        case RewardedContext::ShopUnlock:
            if (currentShopItem) shopManager()->ItemBought(*currentShopItem, false);
            break;
        case RewardedContext::MultiplyCoin: {
            const GameplayManager& gm = *gameplayManager();
            PlayerPreferences::Instance().AddCoin(MultipliedCoins(gm.collectedCoins,
                                                                  gm.GameSettings->winBonusCoinMultiplier,
                                                                  rewardScreens()->TakenMultiplier()));
            break;
        }
        case RewardedContext::ClaimItem:
            // The argument refers to currentUnlockItem itself, which the last step of ItemBought
            // replaces.
            if (currentUnlockItem) shopManager()->ItemBought(*currentUnlockItem, true);
            break;
        case RewardedContext::None:
        case RewardedContext::LoseBenefit:
            break;
    }
    // ShopUnlock is left out: it is raised from a tap in the shop, where no level is waiting to
    // end.
    if (context == RewardedContext::ClaimItem || context == RewardedContext::MultiplyCoin ||
        context == RewardedContext::LoseBenefit)
        rewardScreens()->RewardedAdCompleted(context, isCurrentLevelWin);
    lastRewardedLevel = levelManager()->currentLevel();
    currentShopItem.reset();
    currentRewardedContext = RewardedContext::None;
}

// Changes memory only and returns the uncapped sum: from 100 it gives 120.
int32_t BestAdManager::AdvanceForWin() {
    // The success screen fills the reward item from where it stood before this win.
    fillProgressFrom = currentUnlockProgress;
    currentUnlockProgress += UNLOCK_ITEM_PROGRESS;
    return currentUnlockProgress;
}

void BestAdManager::LevelCompleted(bool isWin) {
    isCurrentLevelWin = isWin;
    currentInterstitialCounter += 1;
    InterstitialCompleted();
}

void BestAdManager::InterstitialCompleted() {
    rewardScreens()->InterstitialAdCompleted(isCurrentLevelWin);
}

bool BestAdManager::InCatalogue(const ShopItem& item) {
    const auto* entries = CatalogueOf(*shopManager(), item.itemType);
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&](const auto& e) { return e.itemUID == item.uid; });
}

void BestAdManager::LoadCurrentUnlockItem() {
    // The walk skips owned items: the shop marks them in its own first frame, which may
    // come after this one.
    ShopManager& shop = *shopManager();
    if (shop.shopActive && !shop.SavedItemsLoaded()) shop.LoadSavedItems();
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    currentUnlockItem = prefs.GetUnlockItem();
    currentUnlockProgress = prefs.GetUnlockItemProgress();
    if (!currentUnlockItem)
        IterateCurrentUnlockItem(true);
    else if (!InCatalogue(*currentUnlockItem))
        IterateCurrentUnlockItem(false);
}

void BestAdManager::IterateCurrentUnlockItem(bool resetProgress) {
    // With no current item, uid -1 takes its place so the comparison below needs no empty case; it
    // skips nothing as long as no hat has that uid.
    const ShopItem current = currentUnlockItem.value_or(ShopItem(-1, ItemType::Hat));
    const ShopManager& shop = *shopManager();
    std::optional<ShopItem> next;
    // The search restarts at the first hat each time. With hats 1, 2 and 3 locked, leaving 1 gives
    // 2, and leaving 2 gives 1 again.
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (const auto& entry : *CatalogueOf(shop, type)) {
            if (entry.itemUnlocked || entry.itemSource != ItemSource::Shop) continue;
            if (entry.itemUID == current.uid && type == current.itemType) continue;
            next = ShopItem(entry.itemUID, type);
            break;
        }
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

void BestAdManager::IncreaseUnlockProgress() {
    currentUnlockProgress += UNLOCK_ITEM_PROGRESS;
    PlayerPreferences::Instance().SaveUnlockItemProgress(std::min(currentUnlockProgress, 100));
}

void BestAdManager::LoseCurrentUnlockItem() {
    IterateCurrentUnlockItem(true);
}

}  // namespace game
