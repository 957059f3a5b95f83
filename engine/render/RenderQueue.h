#pragma once
// What one frame draws, as renderers hand it over: items of (program, mesh, texture,
// state) with per-instance values. The render world sorts them (opaque front to
// back, transparent back to front) and merges equal neighbours into instanced draws;
// the graphics device submits the result.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

// GPU programs of the engine (one per way of drawing).
enum class Program : uint8_t {
    Toon = 0,
    Outline = 1,
    Unlit = 2,
    Sprite = 3,
    RadialArc = 4,
    Line = 5,
    Particle = 6,
    Text = 7,
    Shadow = 8,
    Count = 9
};

enum class Blend : uint8_t { Opaque = 0, Alpha = 1, Additive = 2 };
enum class Cull : uint8_t { Back = 0, Front = 1, None = 2 };

// Draw passes, in the order the frame draws them. Overlay draws last, over everything
// before it (no depth test), farthest first: world labels that scenery must not hide.
enum class Pass : uint8_t { Opaque = 0, Outline = 1, Shadow = 2, Transparent = 3, Overlay = 4 };

// The values each instance hands to its program (model matrix and four vectors).
struct InstanceData {
    Mat4 model{1.0f};
    MaterialBlock block;
};

struct DrawItem {
    Pass pass = Pass::Opaque;
    Program program = Program::Unlit;
    Blend blend = Blend::Opaque;
    Cull cull = Cull::Back;
    int queue = 0;       // material render queue (transparent order first)
    int order = 0;       // renderer sorting order (ties)
    float depth = 0.0f;  // view depth of the object, for sorting
    const Mesh* mesh = nullptr;
    uint32_t firstIndex = 0, indexCount = 0;
    const Texture* texture = nullptr;
    uint32_t instance = 0;  // index into RenderQueue::instances
};

// One submitted draw call.
struct DrawBatch {
    Pass pass = Pass::Opaque;
    Program program = Program::Unlit;
    Blend blend = Blend::Opaque;
    Cull cull = Cull::Back;
    const Mesh* mesh = nullptr;
    uint32_t firstIndex = 0, indexCount = 0;
    const Texture* texture = nullptr;
    uint32_t firstInstance = 0, instanceCount = 0;  // into RenderQueue::sortedInstances
    float depth = 0.0f;                             // of its first instance
};

// Per-frame values every program reads.
struct FrameUniforms {
    Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vec3 cameraPosition{0.0f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Vec3 lightDirection{0, 1, 0};  // toward the light
    Vec2 viewport{720, 1280};
    Color skyTop{0.42f, 0.72f, 0.98f, 1}, skyBottom{0.86f, 0.95f, 1.0f, 1};
    bool drawSky = true;    // clear to the sky gradient first
    bool depthTest = true;  // off for screen-space overlays
    // Pixels a world unit spans at view depth 1 (a perspective camera's focal length in
    // pixels), for levels of detail; 0 draws every mesh at its finest.
    float focalPixels = 0.0f;
};

class RenderQueue {
public:
    FrameUniforms frame;
    std::vector<DrawItem> items;
    std::vector<InstanceData> instances;
    std::vector<InstanceData> sortedInstances;
    std::vector<DrawBatch> batches;

    void Clear();
    // Adds an item with its instance.
    DrawItem& Add(const DrawItem& item, const InstanceData& instance);
    // How far, in pixels, a shape drawn with a coarser level of detail may stray from
    // the finest: the body, and its outline hull (a line 3 pixels wide, whose outer edge
    // alone shows, takes more).
    static constexpr float BODY_DETAIL_PIXELS = 0.75f;
    static constexpr float OUTLINE_DETAIL_PIXELS = 1.5f;

    // Adds the draws a material asks for (a toon material adds its outline too), each
    // with the coarsest level of detail of the mesh that keeps within its tolerance at
    // `depth`.
    void AddMesh(const Mesh& mesh, int subMesh, const Material& material, const Mat4& model, float depth,
                 int order = 0);
    // View depth of a world point for the current frame.
    float DepthOf(Vec3 world) const { return glm::dot(world - frame.cameraPosition, frame.cameraForward); }
    // Sorts the items and merges them into batches.
    void Build();
};

}  // namespace engine
