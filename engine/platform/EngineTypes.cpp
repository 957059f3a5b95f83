#include "engine/platform/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its component types here.
    Types().Register<AudioSource>("AudioSource");
    RegisterAudioKinds();
    Types().Register<VirtualCamera>("VirtualCamera");
    Types().Register<CameraNoise>("CameraNoise");
    Types().Register<CameraBrain>("CameraBrain");
    RegisterRecordType<NoiseProfile>("NoiseProfile");
    RegisterResourceKind<AnimationClip>(".anim.json", LoadAnimationClip);
    RegisterResourceKind<AnimatorController>(".controller.json", LoadAnimatorController);
    Types().Register<Animator>("Animator");
}

}  // namespace engine
