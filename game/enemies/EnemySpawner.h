#pragma once
// A marker that level templates place wherever an enemy should stand, on an empty
// object of its own. Before its first frame it draws the enemy's type (30 % FasterEnemy,
// 30 % GiantEnemy, 40 % DefaultEnemy), has the gameplay manager spawn one there and
// destroys its own object. A spawner with `useType` (a boss level's giant) spawns its
// `enemyType` instead of drawing one; a spawner with a `pace` paces its enemy so (a
// slow enemy for a level that teaches the fight).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/core/EnemySO.h"

namespace game {

class EnemySpawner final : public engine::Component {
public:
    // The type for a draw `r` from 0 to 1.
    static EnemyType TypeFor(float r);

    bool useType = false;
    EnemyType enemyType = EnemyType::DefaultEnemy;
    // The level's own pace for this enemy: its animation speed (which paces its attack)
    // in place of its type's; 0 keeps the type's.
    float pace = 0.0f;

    void Start() override;

    static void Reflect(engine::Fields<EnemySpawner>& f) {
        f.Add("useType", &EnemySpawner::useType)
            .Add("enemyType", &EnemySpawner::enemyType)
            .Add("pace", &EnemySpawner::pace);
    }
};

}  // namespace game
