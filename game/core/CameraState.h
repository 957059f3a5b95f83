#pragma once
// The roles of the virtual cameras. A camera takes its role from its object's name.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class CameraState : int32_t {
    Default = 0,  // the play view
    Win = 1,      // the view after a win
    Lose = 2,     // the view after a loss
    Extra = 3,    // a spare role the game never switches to
};

}  // namespace game

ORB_ENUM_NAMES(game::CameraState, {"Default", game::CameraState::Default}, {"Win", game::CameraState::Win},
               {"Lose", game::CameraState::Lose}, {"Extra", game::CameraState::Extra});
