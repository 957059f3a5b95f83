#pragma once
// The interface's states, and the two configuration enums of the interface manager.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class UIState : int32_t {
    Preload = 0,       // before the first state switch
    MainMenu = 1,      // level row, controls hint, coin counter, switches and name field
    InGame = 2,        // coin counter and level progress section
    FailLevel = 3,     // end-level screen after a loss
    SuccessLevel = 4,  // end-level screen after a win
    LevelMenu = 5,     // a pop-up dialog is open
};

// What the level progress section shows during play.
enum class GameType : int32_t { Normal = 0, Race = 1, None = 2 };

// Which steering hint the main menu animates.
enum class ControllerType : int32_t { DragSideWays = 0, DragFourWays = 1, TapToStart = 2, HoldToPlay = 3 };

}  // namespace game

ORB_ENUM_NAMES(game::UIState, {"Preload", game::UIState::Preload}, {"MainMenu", game::UIState::MainMenu},
               {"InGame", game::UIState::InGame}, {"FailLevel", game::UIState::FailLevel},
               {"SuccessLevel", game::UIState::SuccessLevel}, {"LevelMenu", game::UIState::LevelMenu});
ORB_ENUM_NAMES(game::GameType, {"Normal", game::GameType::Normal}, {"Race", game::GameType::Race},
               {"None", game::GameType::None});
ORB_ENUM_NAMES(game::ControllerType, {"DragSideWays", game::ControllerType::DragSideWays},
               {"DragFourWays", game::ControllerType::DragFourWays},
               {"TapToStart", game::ControllerType::TapToStart},
               {"HoldToPlay", game::ControllerType::HoldToPlay});
