#pragma once
// A marker on every body part of an enemy's ragdoll: whether the player's sphere pulls
// that part towards its centre when it catches the enemy (the torso and the limbs do).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class EnemyPointer final : public engine::Component {
public:
    bool pullPart = false;

    static void Reflect(engine::Fields<EnemyPointer>& f) { f.Add("pullPart", &EnemyPointer::pullPart); }
};

}  // namespace game
