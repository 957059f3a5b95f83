/*
 * Turns a list of points into a camera-facing ribbon and queues it as one blended draw. Collect
 * rebuilds the mesh on each call from world positions and the queue's camera, so the ribbon fits
 * that view alone. The queued item points at the mesh held here, so the renderer must outlive the
 * drawing.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/RenderQueue.h"

namespace engine {

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < int(positions.size())) positions[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < int(positions.size()) ? positions[size_t(index)] : Vec3(0.0f);
}

Vec3 LineRenderer::WorldPoint(int index) const {
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : Node().TransformPoint(p);
}

Bounds LineRenderer::WorldBounds() const {
    if (positions.empty()) return {Node().Position(), Vec3(0.0f)};
    Bounds b{WorldPoint(0), Vec3(0.0f)};
    for (int i = 1; i < PositionCount(); ++i) b.Encapsulate(WorldPoint(i));
    // The ribbon reaches half its width to either side of the points, so the larger width pads the
    // box.
    b.extents += Vec3(std::max(startWidth, endWidth) * 0.5f);
    return b;
}

void LineRenderer::Collect(RenderQueue& q) {
    const int n = PositionCount();
    if (n < 2) return;
    // A loop visits point 0 again at the end: 4 points give 5 steps, and the last has t = 1.
    const int count = loop ? n + 1 : n;
    ribbon_.vertices.clear();
    ribbon_.indices.clear();
    float total = 0.0f;
    for (int i = 1; i < count; ++i) total += glm::distance(WorldPoint(i % n), WorldPoint((i - 1) % n));
    // Avoids dividing by zero when all points coincide.
    if (total <= 0.0f) total = 1.0f;
    float along = 0.0f;
    for (int i = 0; i < count; ++i) {
        Vec3 p = WorldPoint(i % n);
        Vec3 prev = i > 0 ? WorldPoint((i - 1) % n) : (loop ? WorldPoint(n - 1) : p);
        Vec3 next = i + 1 < count ? WorldPoint((i + 1) % n) : (loop ? WorldPoint(1 % n) : p);
        if (i > 0) along += glm::distance(p, prev);
        Vec3 tangent = next - prev;
        // Coinciding neighbours give no direction, and a zero vector cannot be normalized below.
        if (glm::length(tangent) < 1e-6f) tangent = q.frame.cameraRight;
        Vec3 toCamera = q.frame.cameraPosition - p;
        Vec3 side = glm::cross(tangent, toCamera);
        // The cross product vanishes when the line points straight at the camera.
        if (glm::length(side) < 1e-6f) side = q.frame.cameraUp;
        side = glm::normalize(side);
        float t = along / total;
        float w = startWidth + (endWidth - startWidth) * t;
        Vec3 n0 = glm::normalize(toCamera);
        ribbon_.vertices.push_back({p - side * (w * 0.5f), n0, Vec2(t, 0.0f), n0});
        ribbon_.vertices.push_back({p + side * (w * 0.5f), n0, Vec2(t, 1.0f), n0});
        if (i > 0) {
            // Each step adds two vertices. For i = 1, a is 0 and the triangles are 0, 1, 3 and 0,
            // 3, 2.
            uint32_t a = uint32_t(i * 2 - 2);
            ribbon_.indices.insert(ribbon_.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    ribbon_.MarkChanged();
    const Material& m = DrawnMaterial(0);
    DrawItem it;
    it.pass = Pass::Transparent;
    it.program = Program::Line;
    it.blend = m.Shader() == ShaderKind::Additive ? Blend::Additive : Blend::Alpha;
    it.cull = Cull::None;
    it.queue = m.renderQueue;
    it.order = sortingOrder;
    it.mesh = &ribbon_;
    it.indexCount = uint32_t(ribbon_.indices.size());
    it.depth = q.DepthOf(WorldBounds().center);
    InstanceData inst;
    inst.block = m.Block();
    inst.block.color1 = startColor.ToVec4();
    inst.block.color2 = endColor.ToVec4();
    q.Add(it, inst);
}

}  // namespace engine
