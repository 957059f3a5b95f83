/*
 * Hands a mesh to the render queue, one AddMesh call per material, all sharing the node's matrix
 * and one view depth measured at the centre of its world bounds.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderQueue.h"

namespace engine {

Bounds MeshRenderer::WorldBounds() const {
    const SceneNode& n = Node();
    if (!mesh) return {n.Position(), Vec3(0.0f)};
    // Recomputed only when the node's world version or the mesh pointer differs from the cached
    // pair.
    if (boundsVersion_ != n.WorldVersion() || boundsMesh_ != mesh.Get()) {
        bounds_ = mesh->LocalBounds().Transformed(n.LocalToWorld());
        boundsVersion_ = n.WorldVersion();
        boundsMesh_ = mesh.Get();
    }
    return bounds_;
}

void MeshRenderer::Collect(RenderQueue& q) {
    if (!mesh) return;
    const Mat4& model = Node().LocalToWorld();
    float depth = q.DepthOf(WorldBounds().center);
    int n = MaterialCount();
    for (int i = 0; i < n; ++i) q.AddMesh(*mesh, i, DrawnMaterial(i), model, depth, sortingOrder);
}

}  // namespace engine
