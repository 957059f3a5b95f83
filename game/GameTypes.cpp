#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"
#include "game/camera/CameraManager.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    // Each subsystem adds its component types here.
    engine::Types().Register<CameraManager>("CameraManager");
}

}  // namespace game
