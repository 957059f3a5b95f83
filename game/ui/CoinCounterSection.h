#pragma once
// The coin counter ("CollectibleSection"): the player's coins from the first main menu
// on, counting up as coin icons fly to it. Built by the interface manager in its Awake;
// works on the manager's `_collectibleUi`, `_collectibleUiBg`, `_collectibleUiIcon`,
// `_collectibleUiText`, `_mainCamera` and `_playerTransform`.
#include "engine/core/Math.h"

namespace game {

class GUIManager;

class CoinCounterSection {
public:
    explicit CoinCounterSection(GUIManager& ui) : ui_(ui) {}

    // The counter in and out (0.5 s fades); each does nothing when already there.
    void Init();
    void Kill();
    // Shows a coin total at once (while the counter is shown).
    void UpdateCoinText(int amount);
    // See GUIManager::AddCollectibleToUI.
    void AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                            bool centerPlayer, engine::Vec3 fromPosition, int floatingIconAmount,
                            bool skipFirstStep);
    // The counter's bump as an icon arrives: background and icon shrink back from 1.25.
    void CollectibleUpdatedAnim();

private:
    GUIManager& ui_;
};

}  // namespace game
