/*
 * Describes one enemy type's health, speeds, size and skin colour. GameplayManager keeps the
 * records under the enum's text names and hands one to each enemy it spawns.
 */
#pragma once
// Per-enemy-type settings, one record per type. Defaults are those of a new record.
#include <cstdint>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace game {

// GameplayManager::LoadResources loads records for the first three types; another type has to be
// added to its list before SpawnEnemy can use it.
enum class EnemyType : int32_t {
    DefaultEnemy = 0,
    FasterEnemy = 1,
    GiantEnemy = 2,
    MiniBossEnemy = 3,
    BigBossEnemy = 4,
};

struct EnemySO {
    EnemyType type = EnemyType::DefaultEnemy;
    int32_t maxHp = 100;
    int32_t knockBackResistance = 0;
    float defaultMoveSpeed = 5.0f;
    float animatorSpeed = 1.0f;
    // Its y also sets the height of the health bar: 2.25 times y above the enemy.
    engine::Vec3 scale{1.0f};
    engine::Color skinColor{1.0f, 0.098f, 0.098f, 1.0f};

    static void Reflect(engine::Fields<EnemySO>& f) {
        f.Add("type", &EnemySO::type)
            .Add("maxHp", &EnemySO::maxHp)
            .Add("knockBackResistance", &EnemySO::knockBackResistance)
            .Add("defaultMoveSpeed", &EnemySO::defaultMoveSpeed)
            .Add("animatorSpeed", &EnemySO::animatorSpeed)
            .Add("scale", &EnemySO::scale)
            .Add("skinColor", &EnemySO::skinColor);
    }
};

}  // namespace game

// These texts must match the keys used in LoadResources, because SpawnEnemy finds the record by
// them.
ORB_ENUM_NAMES(game::EnemyType, {"DefaultEnemy", game::EnemyType::DefaultEnemy},
               {"FasterEnemy", game::EnemyType::FasterEnemy}, {"GiantEnemy", game::EnemyType::GiantEnemy},
               {"MiniBossEnemy", game::EnemyType::MiniBossEnemy},
               {"BigBossEnemy", game::EnemyType::BigBossEnemy});
