#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"
#include "engine/assets/Resources.h"
#include "game/audio/AudioManager.h"
#include "game/camera/CameraManager.h"
#include "game/character/AnimationEventController.h"
#include "game/character/CharAnimator.h"
#include "game/core/AnimationManager.h"
#include "game/core/EnemySO.h"
#include "game/core/GameplayManager.h"
#include "game/core/LevelManager.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UISafeArea.h"
#include "game/core/GameSettings.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    // Each subsystem adds its component types here.
    engine::Types().Register<AnimationManager>("AnimationManager");
    engine::Types().Register<CameraManager>("CameraManager");
    engine::Types().Register<AudioManager>("AudioManager");
    engine::RegisterRecordType<GameSettings>("GameSettings");
    engine::RegisterRecordType<EnemySO>("EnemySO");
    engine::Types().Register<CharAnimator>("CharAnimator");
    engine::Types().Register<AnimationEventController>("AnimationEventController");
    engine::Types().Register<GameplayManager>("GameplayManager");
    engine::Types().Register<LevelManager>("LevelManager");
    engine::Types().Register<GUIManager>("GUIManager");
    engine::Types().Register<ShopManager>("ShopManager");
    engine::Types().Register<BestAdManager>("BestAdManager");
    engine::Types().Register<UISafeArea>("UISafeArea");
}

}  // namespace game
