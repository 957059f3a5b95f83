#pragma once
// The interface as the flow sees it: the operations the level's flow asks of the
// screens. The interface manager (game/ui) implements it and registers it in
// RootManager::screens; the flow never includes the interface itself.
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "game/core/UIState.h"
#include "game/economy/ShopItem.h"

namespace game {

class Screens {
public:
    // The state the interface shows, and whether an entry animation is running (state
    // requests are ignored meanwhile).
    virtual UIState ActiveUIState() const = 0;
    virtual bool InTransition() const = 0;
    // Switches the interface to `uiState` (see GUIManager::SetUIState for the arguments).
    virtual void SetUIState(UIState uiState, bool delayBeforeTransition, int collectedCoinAmount,
                            float multiplierAmount, const std::string& rewardedLoseText,
                            const std::string& interstitialLoseText, bool usingRewardSlider,
                            bool usingFillObject, float fillPercentStart, float fillPercentEnd,
                            std::optional<ShopItem> fillObject) = 0;
    // The character just built, whose screen position the coin icons fly from.
    virtual void SetPlayer(engine::Ref<engine::SceneNode> player) = 0;
    virtual void SetPlayerName(const std::string& name) = 0;
    // Opens the success / failure screen (two seconds after the win / loss).
    virtual void HandleWinInterface() = 0;
    virtual void HandleLoseInterface() = 0;
    // Counts coins onto the counter (see GUIManager::AddCollectibleToUI).
    virtual void AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool textActive, bool centerPlayer, engine::Vec3 fromPosition,
                                    int floatingIconAmount, bool skipFirstStep) = 0;
    // The arrows at the screen's edge that point to enemies off screen: one for the
    // node, in `color`; and all of them cleared (a level's end).
    virtual void RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) = 0;
    virtual void ResetPointerArrows() = 0;

protected:
    ~Screens() = default;
};

}  // namespace game
