#pragma once
// Switches and values for the whole game, one settings record assigned to the
// gameplay manager in the scene. Defaults are those of a new record.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace game {

struct GameSettings {
    bool UsingPlayerNames = false;  // name label on the character, name field on the menu
    bool UsingHaptic = true;        // vibration switch on the main menu
    bool UsingMute = true;          // sound switch on the main menu
    bool UsingRadialProgress = false;
    bool UsingHexagon = false;
    float winBonusCoinMultiplier = 1.0f;  // 1.0: no bonus
    engine::Vec3 playerSpawnPoint{0.0f};
    bool UsingEnemies = true;
    bool UsingEnemyNames = true;

    static void Reflect(engine::Fields<GameSettings>& f) {
        f.Add("UsingPlayerNames", &GameSettings::UsingPlayerNames)
            .Add("UsingHaptic", &GameSettings::UsingHaptic)
            .Add("UsingMute", &GameSettings::UsingMute)
            .Add("UsingRadialProgress", &GameSettings::UsingRadialProgress)
            .Add("UsingHexagon", &GameSettings::UsingHexagon)
            .Add("winBonusCoinMultiplier", &GameSettings::winBonusCoinMultiplier)
            .Add("playerSpawnPoint", &GameSettings::playerSpawnPoint)
            .Add("UsingEnemies", &GameSettings::UsingEnemies)
            .Add("UsingEnemyNames", &GameSettings::UsingEnemyNames);
    }
};

}  // namespace game
