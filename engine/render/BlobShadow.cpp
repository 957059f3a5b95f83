/*
 * Draws a blob shadow as one alpha-blended quad laid flat on the ground. While enabled, the
 * component is registered with the scene's renderer. Collect asks GroundPoint for the spot below
 * the node, derives size and opacity from the height above it, and queues a single item, or
 * nothing when no ground is in reach.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/Scene.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
const Mesh& GroundQuad() {
    // A unit quad lying in the XZ plane, facing up.
    static const Mesh quad = [] {
        MeshSpec s;
        s.generator = MeshShape::Plane;
        s.size = Vec3(1.0f);
        return GenerateMesh(s);
    }();
    return quad;
}
}  // namespace

bool BlobShadow::GroundPoint(Vec3& point, float& height) const {
    Vec3 p = Node().Position() + offset;
    float ground = 0.0f;
    // The probe starts 0.05 higher, so a node standing exactly on the ground or slightly sunk into
    // it still finds it.
    if (!Scene().Render().GroundBelow(p + Vec3(0, 0.05f, 0), maxDistance, &Node(), ground)) return false;
    point = Vec3(p.x, ground, p.z);
    height = std::max(0.0f, p.y - ground);
    return true;
}

void BlobShadow::Collect(RenderQueue& q) const {
    Vec3 at(0.0f);
    float h = 0.0f;
    if (!GroundPoint(at, h)) return;
    // With the default fields and h = 3: t = 0.5, r = 0.45 * 0.775 = 0.35 and a = 0.225. The 1e-3
    // floor avoids dividing by a zero maxDistance.
    float t = Clamp01(h / std::max(maxDistance, 1e-3f));
    float r = radius * (1.0f - 0.45f * t);
    float a = opacity * (1.0f - t);
    if (a <= 0.002f) return;
    const Mesh& quad = GroundQuad();
    DrawItem it;
    it.pass = Pass::Shadow;
    it.program = Program::Shadow;
    it.blend = Blend::Alpha;
    it.cull = Cull::None;
    it.mesh = &quad;
    it.indexCount = uint32_t(quad.indices.size());
    InstanceData inst;
    // Lifted by 0.01 to avoid depth fighting with the ground; the unit quad is scaled by the
    // diameter.
    inst.model = Compose(at + Vec3(0, 0.01f, 0), QuatIdentity(), Vec3(r * 2.0f, 1.0f, r * 2.0f));
    inst.block.color0 = Vec4(color.r, color.g, color.b, a);
    it.depth = q.DepthOf(at);
    q.Add(it, inst);
}

void BlobShadow::OnEnable() {
    Scene().Render().AddShadow(*this);
}
void BlobShadow::OnDisable() {
    Scene().Render().RemoveShadow(*this);
}

}  // namespace engine
