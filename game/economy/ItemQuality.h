#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

// How precious a shop item is; its price follows from it. Compared as its integer value.
enum class ItemQuality : int32_t { Legendary = 0, Epic = 1, Rare = 2, Common = 3 };

}  // namespace game

ORB_ENUM_NAMES(game::ItemQuality, {"Legendary", game::ItemQuality::Legendary},
               {"Epic", game::ItemQuality::Epic}, {"Rare", game::ItemQuality::Rare},
               {"Common", game::ItemQuality::Common});
