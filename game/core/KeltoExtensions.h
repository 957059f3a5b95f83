#pragma once
// Accessors any component can call to reach a manager: each returns the registry
// slot of the same name.
#include "game/core/RootManager.h"

namespace game {

class KeltoExtensions {
public:
    KeltoExtensions() = delete;

    static LevelManager* levelManager() { return RootManager::levelManager; }
    static GUIManager* uiManager() { return RootManager::uiManager; }
    static AudioManager* audioManager() { return RootManager::audioManager; }
    static AnimationManager* animManager() { return RootManager::animManager; }
    static ShopManager* shopManager() { return RootManager::shopManager; }
    static BestAdManager* adManager() { return RootManager::adManager; }
    static CameraManager* cameraManager() { return RootManager::cameraManager; }
    static GameplayManager* gameplayManager() { return RootManager::gameplayManager; }
};

}  // namespace game
