#include "engine/platform/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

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
    Types().Register<Rigidbody>("Rigidbody");
    Types().Register<BoxCollider>("BoxCollider");
    Types().Register<SphereCollider>("SphereCollider");
    Types().Register<CapsuleCollider>("CapsuleCollider");
    Types().Register<MeshCollider>("MeshCollider");
    Types().Register<Ragdoll>("Ragdoll");
}

}  // namespace engine
