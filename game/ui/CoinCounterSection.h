#pragma once
// The coin counter ("CollectibleSection"): the player's coins from the first main menu
// on, counting up as coin icons fly to it. Built by the interface manager in its Awake
// with the counter's parts it found; reads the manager's `_collectibleUi`, `_mainCamera`
// and `_playerTransform`.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class CoinCounterSection {
public:
    // The counter's background, its number and its coin icon.
    struct Objects {
        engine::Ref<engine::SceneObject> background, text, icon;
    };
    CoinCounterSection(GUIManager& ui, Objects objects) : ui_(ui), objects_(std::move(objects)) {}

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

    const Objects& Shown() const { return objects_; }

private:
    GUIManager& ui_;
    Objects objects_;
};

}  // namespace game
