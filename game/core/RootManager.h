#pragma once
// The registry of the eight managers. Each manager writes itself into its slot as the
// first step of its Awake; every other component reaches managers through here (or
// the KeltoExtensions accessors), never by searching the scene. Slots are weak: a
// manager destroyed with its scene reads as none.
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
};

}  // namespace game
