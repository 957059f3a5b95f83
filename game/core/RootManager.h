#pragma once
// The registry of the game's eight managers. Each manager writes itself into its slot
// as the first step of its creation (Awake); every other component reaches a manager
// through here. A slot is written once per scene load and never cleared.

namespace game {

class LevelManager;
class GUIManager;
class AudioManager;
class GameplayManager;
class AnimationManager;
class ShopManager;
class BestAdManager;
class CameraManager;

class RootManager {
public:
    RootManager() = delete;

    static inline LevelManager* levelManager = nullptr;
    static inline GUIManager* uiManager = nullptr;
    static inline AudioManager* audioManager = nullptr;
    static inline GameplayManager* gameplayManager = nullptr;
    static inline AnimationManager* animManager = nullptr;
    static inline ShopManager* shopManager = nullptr;
    static inline BestAdManager* adManager = nullptr;
    static inline CameraManager* cameraManager = nullptr;
};

}  // namespace game
