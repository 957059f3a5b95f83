#pragma once
// Resolves the rewards the player can take and keeps the reward item: one locked shop
// item that gains progress with every won level. Advertising is off: no advert is
// shown and no advertising service is called, every request completes at once (the
// reward is granted in the same call), and the readiness queries answer false.
//
// The end-level screen raises three of the contexts (MultiplyCoin, ClaimItem,
// LoseBenefit) and the plain road (LevelCompleted); the interface then ends the level a
// moment later (GUIManager::RewardedAdCompleted / InterstitialAdCompleted). The shop
// raises ShopUnlock for an item granted without coins.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/core/RewardProgress.h"
#include "game/economy/RewardedContext.h"
#include "game/economy/ShopItem.h"

namespace game {

class BestAdManager final : public engine::Component, public RewardProgress {
public:
    static constexpr bool IS_ADS_ACTIVE = false;
    static constexpr int32_t INTERSTITIAL_INTERVAL = 1;  // levels
    static constexpr int32_t UNLOCK_ITEM_PROGRESS = 20;  // percentage points per won level

    std::optional<ShopItem> currentShopItem;    // the shop item being granted
    std::optional<ShopItem> currentUnlockItem;  // the reward item
    // Its progress in percent; may exceed 100 in memory, the saved value never does.
    int32_t currentUnlockProgress = 0;
    // The progress before the last win added to it: where the success screen's fill
    // starts (the win itself is saved before the screen opens).
    int32_t fillProgressFrom = 0;
    RewardedContext currentRewardedContext = RewardedContext::None;
    int32_t lastRewardedLevel = -1;  // the level number at the last completed reward
    // Levels ended through the non-rewarded button during this run.
    int32_t currentInterstitialCounter = 0;
    bool isCurrentLevelWin = false;

    // Registers in RootManager.
    void Awake() override;
    // Loads the reward item (LoadCurrentUnlockItem).
    void Start() override;

    // A reward requested in `context`: granted at once (RewardedCompleted).
    void ShowRewardedWith(RewardedContext context, bool isWin);
    // Grants the reward of `currentRewardedContext`: ShopUnlock the shop item, MultiplyCoin
    // the multiplied coins (saved at once), ClaimItem the reward item, LoseBenefit (the
    // skip of a lost level) nothing. The three end-level contexts then hand the level's
    // end to the interface.
    void RewardedCompleted();
    // The non-rewarded end of a level: completes at once and hands the result to the
    // interface, which ends the level.
    void LevelCompleted(bool isWin);
    void InterstitialCompleted();

    // Reads the saved reward item and its progress. Without one, or with one the
    // catalogue no longer has (it could be neither shown nor granted), the next reward
    // item is chosen; a vanished item keeps the saved progress.
    void LoadCurrentUnlockItem();
    // Chooses the next reward item: the first locked item of the catalogue sold in the
    // shop (hats, then skins, in catalogue order) other than the current one, or none.
    // Saves it, and with `resetProgress` saves progress 0.
    void IterateCurrentUnlockItem(bool resetProgress);
    // A won level (LevelManager::RecordWin): the fill will start from the progress as it
    // stands (`fillProgressFrom`), which moves on by UNLOCK_ITEM_PROGRESS; returns it.
    int32_t AdvanceForWin() override;
    // Adds UNLOCK_ITEM_PROGRESS; the saved value stops at 100. A won level's progress is
    // saved with its result (LevelManager::RecordWin); this gives the next reward item the
    // win's progress when the success screen's completed item is given up.
    void IncreaseUnlockProgress();
    // The completed reward item is given up: the next one starts from 0.
    void LoseCurrentUnlockItem();

    bool IsRewardedReady() const { return false; }
    bool IsInterstitialReady() const { return false; }

    // The coins of a multiplier reward: max(1, winBonus) x collected x max(1, extra - 1)
    // in single precision, truncated toward zero and kept inside the 32-bit range.
    static int32_t MultipliedCoins(int32_t collected, float winBonusCoinMultiplier, float extraMultiplier);
    // Whether the shop's catalogue has an entry for the item.
    static bool InCatalogue(const ShopItem& item);

    static void Reflect(engine::Fields<BestAdManager>&) {}
};

}  // namespace game
