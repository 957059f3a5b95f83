#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    // Each subsystem adds its component types here.
}

}  // namespace game
