/*
 * Gathers a frame's draws and merges them into instanced batches. Add stores an item and its
 * instance side by side, linked by index, while AddMesh first turns a material's shader kind into
 * pass, program, blend and cull and picks a level of detail. Build sorts the items, copies their
 * instances in that order into sortedInstances and starts a new batch wherever the state changes.
 * A frame therefore runs Clear, the adds, then Build. Items and batches hold plain pointers, so
 * meshes and textures must live until the batches are drawn.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>

namespace engine {

namespace {
bool SameBatch(const DrawItem& a, const DrawItem& b) {
    // Compares what a single draw call holds fixed. Queue, order and depth are left out, so
    // neighbours that differ just in those still merge.
    return a.pass == b.pass && a.program == b.program && a.mesh == b.mesh && a.firstIndex == b.firstIndex &&
           a.indexCount == b.indexCount && a.texture == b.texture && a.blend == b.blend && a.cull == b.cull;
}
// Orders items of the same batch next to each other. Meshes and textures compare by their
// ids (given in creation order), never by address, so the picture is the same every run.
uint64_t IdOf(const Mesh* m) {
    return m ? m->Id() : 0;
}
uint64_t IdOf(const Texture* t) {
    return t ? t->Id() : 0;
}
bool BatchLess(const DrawItem& a, const DrawItem& b) {
    // The pass is not compared, because Build has already settled it before calling this.
    if (a.program != b.program) return a.program < b.program;
    if (a.mesh != b.mesh) return IdOf(a.mesh) < IdOf(b.mesh);
    if (a.firstIndex != b.firstIndex) return a.firstIndex < b.firstIndex;
    if (a.texture != b.texture) return IdOf(a.texture) < IdOf(b.texture);
    if (a.blend != b.blend) return a.blend < b.blend;
    return a.cull < b.cull;
}
bool Sorted(Pass p) {
    // In these passes the drawing order outranks batching; the other passes may be grouped freely
    // by state.
    return p == Pass::Transparent || p == Pass::Shadow || p == Pass::Overlay;
}
}  // namespace

void RenderQueue::Clear() {
    // The vectors keep their capacity for the next frame, and `frame` is left as it is.
    items.clear();
    instances.clear();
    sortedInstances.clear();
    batches.clear();
}

DrawItem& RenderQueue::Add(const DrawItem& item, const InstanceData& instance) {
    items.push_back(item);
    // Taken before the push, so it is the index the new instance is about to get. The returned
    // reference holds until the next Add, which may move the items.
    items.back().instance = uint32_t(instances.size());
    instances.push_back(instance);
    return items.back();
}

void RenderQueue::AddMesh(const Mesh& mesh, int subMesh, const Material& m, const Mat4& model, float depth,
                          int order) {
    if (mesh.SubMeshAt(subMesh).indexCount == 0) return;
    // Pixels one of the mesh's units spans on screen (along its most stretched axis).
    float pixelsPerUnit = 0.0f;
    // Without a focal length, at or behind the camera, or with no coarser levels, the value stays
    // 0 and the mesh is drawn as given. Otherwise focalPixels 1000, scale 2 and depth 10 give 200
    // pixels per unit.
    if (frame.focalPixels > 0.0f && depth > 1e-3f && !mesh.CoarserLevels().empty()) {
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        pixelsPerUnit = frame.focalPixels * scale / depth;
    }
    auto detail = [&](DrawItem& it, float tolerance) {
        const Mesh& chosen = pixelsPerUnit > 0.0f ? mesh.ForScreen(pixelsPerUnit, tolerance) : mesh;
        // The index range must come from the chosen level, since each level is a mesh with its own
        // indices.
        Mesh::SubMesh range = chosen.SubMeshAt(subMesh);
        it.mesh = &chosen;
        it.firstIndex = range.firstIndex;
        it.indexCount = range.indexCount;
    };
    DrawItem it;
    detail(it, BODY_DETAIL_PIXELS);
    it.depth = depth;
    it.order = order;
    it.queue = m.renderQueue;
    it.texture = m.texture.get();
    InstanceData inst{model, m.Block()};
    switch (m.Shader()) {
        case ShaderKind::Toon:
            it.program = Program::Toon;
            Add(it, inst);
            // The body is already stored, so this affects the hull alone: without a texture, hulls
            // of differently textured bodies can share a batch.
            it.texture = nullptr;
            [[fallthrough]];
        case ShaderKind::Outline:
            // The level is picked again, because the hull tolerates more error than the body and
            // may use a coarser mesh.
            detail(it, OUTLINE_DETAIL_PIXELS);
            it.pass = Pass::Outline;
            it.program = Program::Outline;
            it.cull = Cull::Front;
            if (inst.block.params.y > 0.0f) Add(it, inst);
            break;
        case ShaderKind::Unlit:
            it.program = Program::Unlit;
            Add(it, inst);
            break;
        case ShaderKind::UnlitTransparent:
        case ShaderKind::Particle:
        case ShaderKind::Line:
            it.pass = Pass::Transparent;
            // A mesh with a particle material goes through Unlit, because its model is a real
            // matrix and not the packed values ParticleSystem::Collect writes for
            // Program::Particle.
            it.program = m.Shader() == ShaderKind::Line ? Program::Line : Program::Unlit;
            it.blend = Blend::Alpha;
            Add(it, inst);
            break;
        case ShaderKind::Additive:
        case ShaderKind::ParticleAdditive:
            it.pass = Pass::Transparent;
            it.program = Program::Unlit;
            it.blend = Blend::Additive;
            it.cull = Cull::None;
            Add(it, inst);
            break;
        case ShaderKind::Sprite:
        case ShaderKind::RadialArc:
        case ShaderKind::Text:
            it.pass = Pass::Transparent;
            it.program = m.Shader() == ShaderKind::Sprite      ? Program::Sprite
                         : m.Shader() == ShaderKind::RadialArc ? Program::RadialArc
                                                               : Program::Text;
            it.blend = Blend::Alpha;
            it.cull = Cull::None;
            if (it.program == Program::Sprite) inst.block.color1 = Vec4(0, 0, 1, 1);  // whole texture
            Add(it, inst);
            break;
        // Shader kinds not listed above add nothing.
        default:
            break;
    }
}

void RenderQueue::Build() {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass == Pass::Overlay) {
            // Labels farthest first, so a nearer one covers a farther one; a label's own
            // parts by their sorting order.
            if (a.depth != b.depth) return a.depth > b.depth;
            if (a.order != b.order) return a.order < b.order;
            return a.instance < b.instance;
        }
        if (Sorted(a.pass)) {
            // Queue and sorting order come before depth, so a far item with a higher order is
            // still drawn after a near one with a lower order.
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;  // far first
            if (!SameBatch(a, b)) return BatchLess(a, b);
            return a.instance < b.instance;  // as added (a particle system's far-to-near order)
        }
        // Here grouping comes first and depth just orders the items within a group, which makes
        // the first instance of a batch its nearest.
        if (!SameBatch(a, b)) return BatchLess(a, b);
        return a.depth < b.depth;  // near first
    });
    sortedInstances.clear();
    batches.clear();
    sortedInstances.reserve(items.size());
    const DrawItem* prev = nullptr;
    for (const DrawItem& it : items) {
        // Only neighbours merge. Transparent items sorted as A, B, A become three batches, since
        // joining the two A's would break the far-to-near order.
        if (!prev || !SameBatch(*prev, it)) {
            DrawBatch b;
            b.pass = it.pass;
            b.program = it.program;
            b.blend = it.blend;
            b.cull = it.cull;
            b.mesh = it.mesh;
            b.firstIndex = it.firstIndex;
            b.indexCount = it.indexCount;
            b.texture = it.texture;
            // A batch covers instanceCount entries of sortedInstances from here on, so batches can
            // be reordered later without touching the instances.
            b.firstInstance = uint32_t(sortedInstances.size());
            b.depth = it.depth;
            batches.push_back(b);
        }
        sortedInstances.push_back(instances[it.instance]);
        batches.back().instanceCount++;
        prev = &it;
    }
    // Opaque batches go nearest first (each batch's first instance is its nearest).
    // Ties keep their order (first instances are unique and rising); no stable_sort's buffer.
    auto nearer = [](const DrawBatch& a, const DrawBatch& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.firstInstance < b.firstInstance;
    };
    // The item sort left the batches in pass order, with Opaque and then Outline in front, which
    // the binary search relies on. Batches after those two keep the order of the item sort.
    auto end = std::partition_point(batches.begin(), batches.end(),
                                    [](const DrawBatch& b) { return b.pass == Pass::Opaque; });
    std::sort(batches.begin(), end, nearer);
    auto outlineEnd =
        std::partition_point(end, batches.end(), [](const DrawBatch& b) { return b.pass == Pass::Outline; });
    std::sort(end, outlineEnd, nearer);
}

}  // namespace engine
