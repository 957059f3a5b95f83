#pragma once
// Which end-level screen closes a level.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class EndScreen : int32_t { Success = 0, Fail = 1 };

}  // namespace game

ORB_ENUM_NAMES(game::EndScreen, {"Success", game::EndScreen::Success}, {"Fail", game::EndScreen::Fail});
