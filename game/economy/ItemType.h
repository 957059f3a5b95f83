#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

// What a shop item is worn as. Saved and compared as its integer value.
enum class ItemType : int32_t { Hat = 0, Skin = 1 };

}  // namespace game

ORB_ENUM_NAMES(game::ItemType, {"Hat", game::ItemType::Hat}, {"Skin", game::ItemType::Skin});
