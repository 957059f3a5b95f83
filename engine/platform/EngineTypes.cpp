#include "engine/platform/EngineTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its component types here.
    Types().Register<AudioSource>("AudioSource");
    RegisterAudioKinds();
}

}  // namespace engine
