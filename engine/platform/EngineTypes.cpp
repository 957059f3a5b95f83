/*
 * Makes the engine's component types, record types and resource kinds known by name through one
 * function. Components go into the registry that Types() returns, each under a string equal to its
 * class name; audio kinds and UI types come in through functions of their own, called from here. A
 * static flag lets the first call do the work and turns later ones into no-ops.
 */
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
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call that came back here from one of them would return at
    // once.
    done = true;
    // Each service adds its component types here.
    Types().Register<AudioSource>("AudioSource");
    RegisterAudioKinds();
    Types().Register<VirtualCamera>("VirtualCamera");
    Types().Register<CameraNoise>("CameraNoise");
    Types().Register<CameraBrain>("CameraBrain");
    RegisterRecordType<NoiseProfile>("NoiseProfile");
    // The animation kinds pass their file suffix and loader here, while the kinds further down
    // name only their type.
    RegisterResourceKind<AnimationClip>(".anim.json", LoadAnimationClip);
    RegisterResourceKind<AnimatorController>(".controller.json", LoadAnimatorController);
    Types().Register<Animator>("Animator");
    Types().Register<Rigidbody>("Rigidbody");
    Types().Register<BoxCollider>("BoxCollider");
    Types().Register<SphereCollider>("SphereCollider");
    Types().Register<CapsuleCollider>("CapsuleCollider");
    Types().Register<MeshCollider>("MeshCollider");
    Types().Register<Ragdoll>("Ragdoll");
    // Just a shorter name for the registry; nothing depends on the switch from Types() to t.
    TypeRegistry& t = Types();
    t.Register<Camera>("Camera");
    t.Register<MeshRenderer>("MeshRenderer");
    t.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    t.Register<SpriteRenderer>("SpriteRenderer");
    t.Register<LineRenderer>("LineRenderer");
    t.Register<ParticleSystem>("ParticleSystem");
    t.Register<WorldText>("WorldText");
    t.Register<BlobShadow>("BlobShadow");
    RegisterResourceKind<Font>();
    RegisterResourceKind<Material>();
    RegisterResourceKind<Mesh>();
    RegisterResourceKind<Texture>();
    ui::RegisterUiTypes();
}

}  // namespace engine
