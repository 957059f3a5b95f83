/*
 * Lists the reward requests that BestAdManager::RewardedCompleted switches on, and gives each a
 * text name.
 */
#pragma once
// Why a reward is being granted.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class RewardedContext : int32_t {
    None = 0,
    ShopUnlock = 1,
    ClaimItem = 2,
    MultiplyCoin = 3,
    // Takes the default branch there, so it grants nothing, the same as None.
    LoseBenefit = 4
};

}  // namespace game

ORB_ENUM_NAMES(game::RewardedContext, {"None", game::RewardedContext::None},
               {"ShopUnlock", game::RewardedContext::ShopUnlock},
               {"ClaimItem", game::RewardedContext::ClaimItem},
               {"MultiplyCoin", game::RewardedContext::MultiplyCoin},
               {"LoseBenefit", game::RewardedContext::LoseBenefit});
