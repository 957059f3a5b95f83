#pragma once
// What an enemy is doing; each enemy's state guards its own events.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class EnemyState : int32_t {
    Idle = 0,        // standing, facing the player, ready to attack
    Explode = 1,     // caught by the sphere or thrown; limp until it gets up
    JumpAttack = 2,  // winding up, in the air, or just landed
    Win = 3,         // the player has lost; the enemy does nothing more
    Dead = 4,        // dead; removed five seconds later
};

}  // namespace game

ORB_ENUM_NAMES(game::EnemyState, {"Idle", game::EnemyState::Idle}, {"Explode", game::EnemyState::Explode},
               {"JumpAttack", game::EnemyState::JumpAttack}, {"Win", game::EnemyState::Win},
               {"Dead", game::EnemyState::Dead});
