#include "engine/platform/EngineTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its component types here.
    ui::RegisterUiTypes();
}

}  // namespace engine
