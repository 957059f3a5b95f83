#include "engine/platform/EngineTypes.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its component types here.
}

}  // namespace engine
