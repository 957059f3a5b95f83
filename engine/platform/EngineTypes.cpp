#include "engine/platform/EngineTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its component types here.
    TypeRegistry& t = Types();
    t.Register<Camera>("Camera");
    t.Register<MeshRenderer>("MeshRenderer");
    t.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    t.Register<SpriteRenderer>("SpriteRenderer");
    t.Register<LineRenderer>("LineRenderer");
    t.Register<ParticleSystem>("ParticleSystem");
    t.Register<WorldText>("WorldText");
    t.Register<BlobShadow>("BlobShadow");
}

}  // namespace engine
