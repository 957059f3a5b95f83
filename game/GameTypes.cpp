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
}

}  // namespace game
