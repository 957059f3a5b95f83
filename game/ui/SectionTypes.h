#pragma once
// The two configuration enums of the interface manager's sections.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

// What the level progress section shows during play.
enum class GameType : int32_t { Normal = 0, Race = 1, None = 2 };

// Which steering hint the main menu animates.
enum class ControllerType : int32_t { DragSideWays = 0, DragFourWays = 1, TapToStart = 2, HoldToPlay = 3 };

}  // namespace game

ORB_ENUM_NAMES(game::GameType, {"Normal", game::GameType::Normal}, {"Race", game::GameType::Race},
               {"None", game::GameType::None});
ORB_ENUM_NAMES(game::ControllerType, {"DragSideWays", game::ControllerType::DragSideWays},
               {"DragFourWays", game::ControllerType::DragFourWays},
               {"TapToStart", game::ControllerType::TapToStart},
               {"HoldToPlay", game::ControllerType::HoldToPlay});
