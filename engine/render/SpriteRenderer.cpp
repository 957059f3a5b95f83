/*
 * Draws the shared unit quad, stretched and tinted per instance, as a sprite or a radial arc
 * depending on the material's shader.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderQueue.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Mat4 SpriteRenderer::QuadMatrix() const {
    Mat4 m = Node().LocalToWorld();
    // Scaling the first two columns sizes the quad along the node's own axes. A flip negates a
    // column, which also reverses the winding; Collect turns culling off, so it still shows.
    m[0] *= size.x * (flipX ? -1.0f : 1.0f);
    m[1] *= size.y * (flipY ? -1.0f : 1.0f);
    return m;
}

Bounds SpriteRenderer::WorldBounds() const {
    return RenderWorld::QuadMesh().LocalBounds().Transformed(QuadMatrix());
}

void SpriteRenderer::Collect(RenderQueue& q) {
    const Material& m = DrawnMaterial(0);
    const Mesh& quad = RenderWorld::QuadMesh();
    DrawItem it;
    it.pass = overlay ? Pass::Overlay : Pass::Transparent;
    it.blend = m.Shader() == ShaderKind::Additive ? Blend::Additive : Blend::Alpha;
    it.cull = Cull::None;
    it.queue = m.renderQueue;
    it.order = sortingOrder;
    it.mesh = &quad;
    it.indexCount = uint32_t(quad.indices.size());
    it.texture = sprite ? sprite.Get() : m.texture.get();
    InstanceData inst;
    inst.model = QuadMatrix();
    inst.block = m.Block();
    // Tints a copy of the material's block, leaving the material itself unchanged.
    inst.block.color0 *= color.ToVec4();
    it.depth = q.DepthOf(Vec3(inst.model[3]));
    if (m.Shader() == ShaderKind::RadialArc) {
        it.program = Program::RadialArc;
    } else {
        it.program = Program::Sprite;
        inst.block.color1 = Vec4(0, 0, 1, 1);
        // The shape counts only without a texture; a Star then passes 4.
        inst.block.params.z = it.texture ? 0.0f : float(int(shape));
    }
    q.Add(it, inst);
}

}  // namespace engine
