#pragma once
// The coin counter ("CollectibleSection"): the player's coins from the first main menu
// on, counting up as coin icons fly to it. Built by the interface manager in its Awake
// with the section and the counter's parts it found; keeps them and the player's node
// (icons fly from the player) itself, and reads the manager's main camera.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class SceneNode;
}

namespace game {

class GUIManager;

class CoinCounterSection {
public:
    // The section, and the counter's background, its number and its coin icon.
    struct Objects {
        engine::Ref<engine::SceneObject> section, background, text, icon;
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
    // The player's node, set when a character is built; none until then.
    void SetPlayer(engine::Ref<engine::SceneNode> player) { player_ = std::move(player); }
    engine::SceneNode* Player() const { return player_.Get(); }

private:
    GUIManager& ui_;
    Objects objects_;
    engine::Ref<engine::SceneNode> player_;
};

}  // namespace game
