#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"
#include "game/character/AnimationEventController.h"
#include "game/character/CharAnimator.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    // Each subsystem adds its component types here.
    engine::Types().Register<CharAnimator>("CharAnimator");
    engine::Types().Register<AnimationEventController>("AnimationEventController");
}

}  // namespace game
