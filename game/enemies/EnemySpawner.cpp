/*
 * Swaps a marker for one enemy at the marker's position, and removes the marker even when no enemy
 * came back.
 */
#include "game/enemies/EnemySpawner.h"

#include "engine/core/Scene.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/enemies/Enemy.h"

namespace game {

EnemyType EnemySpawner::TypeFor(float r) {
    if (r < 0.3f) return EnemyType::FasterEnemy;
    if (r < 0.6f) return EnemyType::GiantEnemy;
    return EnemyType::DefaultEnemy;
}

void EnemySpawner::Start() {
    const EnemyType drawn = useType ? enemyType : TypeFor(Scene().Random().Value());
    Enemy* enemy = gameplayManager()->SpawnEnemy(drawn, Node().Position());
    // A zero or negative pace leaves the enemy's own paceOverride as it was.
    if (enemy && pace > 0.0f) enemy->paceOverride = pace;
    Scene().Destroy(Object());
}

}  // namespace game
