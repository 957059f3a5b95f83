#pragma once
// Resolves the rewards the player can take and keeps the reward item: one locked shop
// item that gains progress with every won level. Advertising is off: no advert is
// shown, every request completes at once, and the readiness queries answer false.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/economy/RewardedContext.h"
#include "game/economy/ShopItem.h"

namespace game {

class BestAdManager final : public engine::Component {
public:
    static constexpr bool IS_ADS_ACTIVE = false;
    static constexpr int32_t INTERSTITIAL_INTERVAL = 1;  // levels
    static constexpr int32_t UNLOCK_ITEM_PROGRESS = 20;  // percentage points per won level

    std::optional<ShopItem> currentShopItem;    // the shop item being granted
    std::optional<ShopItem> currentUnlockItem;  // the reward item
    // Its progress in percent; may exceed 100 in memory, the saved value never does.
    int32_t currentUnlockProgress = 0;
    RewardedContext currentRewardedContext = RewardedContext::None;
    int32_t lastRewardedLevel = -1;
    // Levels ended through the non-rewarded button during this run.
    int32_t currentInterstitialCounter = 0;
    bool isCurrentLevelWin = false;

    // Registers in RootManager.
    void Awake() override;

    // The non-rewarded end of a level: completes at once and hands the result to the
    // interface, which ends the level.
    void LevelCompleted(bool isWin);
    void InterstitialCompleted();
    // A won level adds UNLOCK_ITEM_PROGRESS to the reward item's progress.
    void IncreaseUnlockProgress();
    // Grants the reward of currentRewardedContext at once (a shop item for ShopUnlock,
    // the reward item for ClaimItem, the multiplied coins for MultiplyCoin), then clears
    // the request.
    void RewardedCompleted();
    // Chooses the next reward item: the first locked Shop item of the catalogue (hats,
    // then skins) other than the current one; none when there is no other. Saves it,
    // and with resetProgress sets the progress to 0 and saves that too.
    void IterateCurrentUnlockItem(bool resetProgress);

    bool IsRewardedReady() const { return false; }
    bool IsInterstitialReady() const { return false; }

    static void Reflect(engine::Fields<BestAdManager>&) {}
};

}  // namespace game
