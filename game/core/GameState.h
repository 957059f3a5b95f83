#pragma once
// The states a level goes through, from the start tap to the end-level screen.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class GameState : int32_t {
    MainMenu = 0,   // a level is built (or being built) and waits for the start tap; also between levels
    InGame = 1,     // the level is being played
    DeadStage = 2,  // lost; the failure screen follows
    WinStage = 3,   // won; the success screen follows
    LevelMenu = 4,  // a pop-up dialog is open
};

}  // namespace game

ORB_ENUM_NAMES(game::GameState, {"MainMenu", game::GameState::MainMenu}, {"InGame", game::GameState::InGame},
               {"DeadStage", game::GameState::DeadStage}, {"WinStage", game::GameState::WinStage},
               {"LevelMenu", game::GameState::LevelMenu});
