#pragma once
// The interface as the reward flow sees it: the multiplier the player took on the
// end-level screen, and the level's end once a reward (or none) is settled. The
// interface manager (game/ui) implements it and registers it in
// RootManager::rewardScreens.
#include "game/economy/RewardedContext.h"

namespace game {

class RewardScreens {
public:
    // The zone's multiplier taken with the success screen's rewarded button.
    virtual float TakenMultiplier() const = 0;
    // The level ends after a reward / through the plain road (see GUIManager).
    virtual void RewardedAdCompleted(RewardedContext context, bool isWin) = 0;
    virtual void InterstitialAdCompleted(bool isWin) = 0;

protected:
    ~RewardScreens() = default;
};

}  // namespace game
