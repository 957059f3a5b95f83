#pragma once
// A marker that level templates place wherever an enemy should stand, on an empty
// object of its own. Before its first frame it draws the enemy's type (30 % FasterEnemy,
// 30 % GiantEnemy, 40 % DefaultEnemy), has the gameplay manager spawn one there and
// destroys its own object.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/core/EnemySO.h"

namespace game {

class EnemySpawner final : public engine::Component {
public:
    // The type for a draw `r` from 0 to 1.
    static EnemyType TypeFor(float r);

    void Start() override;

    static void Reflect(engine::Fields<EnemySpawner>&) {}
};

}  // namespace game
