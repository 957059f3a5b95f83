#pragma once
// The reward item's progress as the level's result sees it. The reward flow
// (game/economy, BestAdManager) implements it and registers it in
// RootManager::rewardProgress.
#include <cstdint>

namespace game {

class RewardProgress {
public:
    // A won level: the progress moves on by one step (the success screen fills the item
    // from where it stood before); returns the new progress, to be saved with the win.
    virtual int32_t AdvanceForWin() = 0;

protected:
    ~RewardProgress() = default;
};

}  // namespace game
