#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

// How a locked item is obtained: Shop and External items are bought with coins, a
// Rewarded one is granted through the reward flow.
enum class ItemSource : int32_t { Shop = 0, Rewarded = 1, External = 2 };

}  // namespace game

ORB_ENUM_NAMES(game::ItemSource, {"Shop", game::ItemSource::Shop}, {"Rewarded", game::ItemSource::Rewarded},
               {"External", game::ItemSource::External});
