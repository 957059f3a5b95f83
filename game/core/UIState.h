#pragma once
// The interface's states: which screen the interface shows. The flow asks for them
// (Screens::SetUIState); the interface manager switches its sections by them.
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

}  // namespace game

ORB_ENUM_NAMES(game::UIState, {"Preload", game::UIState::Preload}, {"MainMenu", game::UIState::MainMenu},
               {"InGame", game::UIState::InGame}, {"FailLevel", game::UIState::FailLevel},
               {"SuccessLevel", game::UIState::SuccessLevel}, {"LevelMenu", game::UIState::LevelMenu});
