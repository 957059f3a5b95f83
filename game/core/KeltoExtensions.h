#pragma once
// Accessors any game code can call: each returns the registry slot of the same name.
// Going through an empty slot (->) throws engine::MissingReference.
#include "game/core/RootManager.h"

namespace game {

inline engine::Ref<LevelManager> levelManager() {
    return RootManager::levelManager;
}
inline engine::Ref<GUIManager> uiManager() {
    return RootManager::uiManager;
}
inline engine::Ref<AudioManager> audioManager() {
    return RootManager::audioManager;
}
inline engine::Ref<GameplayManager> gameplayManager() {
    return RootManager::gameplayManager;
}
inline engine::Ref<AnimationManager> animManager() {
    return RootManager::animManager;
}
inline engine::Ref<ShopManager> shopManager() {
    return RootManager::shopManager;
}
inline engine::Ref<BestAdManager> adManager() {
    return RootManager::adManager;
}
inline engine::Ref<CameraManager> cameraManager() {
    return RootManager::cameraManager;
}

// The faces (see RootManager).
inline engine::Ref<Screens> screens() {
    return RootManager::screens;
}
inline engine::Ref<ShopScreens> shopScreens() {
    return RootManager::shopScreens;
}
inline engine::Ref<RewardScreens> rewardScreens() {
    return RootManager::rewardScreens;
}
inline engine::Ref<Sounds> sounds() {
    return RootManager::sounds;
}
inline engine::Ref<Cameras> cameras() {
    return RootManager::cameras;
}
inline engine::Ref<RewardProgress> rewardProgress() {
    return RootManager::rewardProgress;
}
inline engine::Ref<ItemCatalog> itemCatalog() {
    return RootManager::itemCatalog;
}

}  // namespace game
