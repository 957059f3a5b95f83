#pragma once
// Which end-level screen closes a level, and what the interface hands the screen when it
// opens.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "game/economy/ShopItem.h"

namespace game {

enum class EndScreen : int32_t { Success = 0, Fail = 1 };

// The opening of an end-level screen, passed unchanged from the interface's state switch
// to the screen. Plain data.
struct EndLevelRequest {
    EndScreen screenType = EndScreen::Success;
    // Coins of the level and the multiplier shown with them on the success screen.
    int setLevelCollectedAmount = 1;
    float setLevelMultiplierAmount = 1.0f;
    // Captions of the failure screen's rewarded and plain buttons.
    std::string optionalRewardedLoseText = "REVIVE";
    std::string optionalInterstitialLoseText = "RETRY";
    bool usingRewardSlider = true;
    // The reward item's fill, as fractions 0 to 1 of its progress, and the item.
    bool usingFillObject = true;
    float fillPercentStart = 0.0f;
    float fillPercentEnd = 0.2f;
    std::optional<ShopItem> fillObject;
};

}  // namespace game

ORB_ENUM_NAMES(game::EndScreen, {"Success", game::EndScreen::Success}, {"Fail", game::EndScreen::Fail});
