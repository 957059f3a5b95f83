/*
 * Draws a body as separate rigid meshes, one queue entry per part, with PartMatrix placing them
 * for both the bounds and the drawing so that the two agree.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/RenderQueue.h"

namespace engine {

Mat4 SkinnedMeshRenderer::PartMatrix(size_t i) const {
    const SkinPart& p = parts[i];
    const SceneNode* bone = p.bone.Get();
    const Mat4& base = bone ? bone->LocalToWorld() : Node().LocalToWorld();
    return base * Compose(p.position, p.rotation, p.scale);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    // A point at the node, returned when no part has a mesh. The first mesh replaces it, so the
    // node's own position does not stretch the box.
    Bounds b{Node().Position(), Vec3(0.0f)};
    bool any = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].mesh) continue;
        Bounds pb = parts[i].mesh->LocalBounds().Transformed(PartMatrix(i));
        if (any)
            b.Encapsulate(pb);
        else
            b = pb;
        any = true;
    }
    return b;
}

void SkinnedMeshRenderer::Collect(RenderQueue& q) {
    const Material& m = DrawnMaterial(0);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].mesh) continue;
        Mat4 model = PartMatrix(i);
        q.AddMesh(*parts[i].mesh, 0, m, model, q.DepthOf(Vec3(model[3])), sortingOrder);
    }
}

}  // namespace engine
