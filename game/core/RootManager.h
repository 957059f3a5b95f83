#pragma once
// The registry of the eight managers. Each manager writes itself into its slot as the
// first step of its Awake; every other component reaches managers through here (or
// the KeltoExtensions accessors), never by searching the scene. Slots are weak: a
// manager destroyed with its scene reads as none.
//
// The faces: a manager higher up also registers the small interfaces through which
// the parts below it reach it without including it (the flow reaches the screens
// through Screens, the bodies the sound through Sounds, ...). Each face is declared in
// the folder that calls it; see docs/architecture.md for which folder may include which.
#include "engine/core/Ref.h"

namespace game {

class LevelManager;
class GUIManager;
class AudioManager;
class GameplayManager;
class AnimationManager;
class ShopManager;
class BestAdManager;
class CameraManager;
// Faces.
class Screens;
class Sounds;
class Cameras;
class RewardProgress;
class ItemCatalog;
class ShopScreens;
class RewardScreens;

struct RootManager {
    RootManager() = delete;
    static inline engine::Ref<LevelManager> levelManager;
    static inline engine::Ref<GUIManager> uiManager;
    static inline engine::Ref<AudioManager> audioManager;
    static inline engine::Ref<GameplayManager> gameplayManager;
    static inline engine::Ref<AnimationManager> animManager;
    static inline engine::Ref<ShopManager> shopManager;
    static inline engine::Ref<BestAdManager> adManager;
    static inline engine::Ref<CameraManager> cameraManager;

    static inline engine::Ref<Screens> screens;                // GUIManager
    static inline engine::Ref<ShopScreens> shopScreens;        // GUIManager
    static inline engine::Ref<RewardScreens> rewardScreens;    // GUIManager
    static inline engine::Ref<Sounds> sounds;                  // AudioManager
    static inline engine::Ref<Cameras> cameras;                // CameraManager
    static inline engine::Ref<RewardProgress> rewardProgress;  // BestAdManager
    static inline engine::Ref<ItemCatalog> itemCatalog;        // ShopManager
};

}  // namespace game
