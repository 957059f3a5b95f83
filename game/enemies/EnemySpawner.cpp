/*
 * Replaces a marker object with one enemy at the marker's position.
 */
#include "game/enemies/EnemySpawner.h"

#include "engine/core/Scene.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

namespace game {

EnemyType EnemySpawner::TypeFor(float r) {
    if (r < 0.3f) return EnemyType::FasterEnemy;
    // The bounds are cumulative: 0.45 fails the first test, passes this one and gives GiantEnemy.
    if (r < 0.6f) return EnemyType::GiantEnemy;
    return EnemyType::DefaultEnemy;
}

void EnemySpawner::Start() {
    const EnemyType drawn = useType ? enemyType : TypeFor(Scene().Random().Value());
    gameplayManager()->SpawnEnemy(drawn, Node().Position());
    Scene().Destroy(Object());
}

}  // namespace game
