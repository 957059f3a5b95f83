#pragma once
// The kinds of body animation game code asks a character for; CharAnimator maps each
// kind onto the animator parameter that drives it.
#include <cstdint>

#include "engine/core/Fields.h"

namespace game {

enum class AnimationType : int32_t {
    Idle = 0,
    Run = 1,
    Death = 2,
    Dance = 3,
    StartCasting = 4,
    FinishCasting = 5,
    GetHit = 6,
    JumpAttack = 7,
    JumpStart = 8,
    GetUp = 9,
    MainMenuIdle = 10,
    Jump = 11,
};

}  // namespace game

ORB_ENUM_NAMES(game::AnimationType, {"Idle", game::AnimationType::Idle}, {"Run", game::AnimationType::Run},
               {"Death", game::AnimationType::Death}, {"Dance", game::AnimationType::Dance},
               {"StartCasting", game::AnimationType::StartCasting},
               {"FinishCasting", game::AnimationType::FinishCasting}, {"GetHit", game::AnimationType::GetHit},
               {"JumpAttack", game::AnimationType::JumpAttack}, {"JumpStart", game::AnimationType::JumpStart},
               {"GetUp", game::AnimationType::GetUp}, {"MainMenuIdle", game::AnimationType::MainMenuIdle},
               {"Jump", game::AnimationType::Jump});
