#pragma once
// The scene's drawing: which renderers, cameras and shadows are live, and how one
// frame becomes draw calls. Headless runs keep the lists (bounds and cameras work)
// and draw only when a frame is asked for (a screenshot).
//
// A frame: the sky gradient; opaque batches nearest first; toon outlines; blob
// shadows; transparent items farthest first (by render queue, then sorting order);
// then the overlays (the interface). Equal neighbours share one instanced draw, so
// hundreds of floor tiles with their own colours are one draw call.
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class Renderer;
class Camera;
class BlobShadow;
class GraphicsDevice;
class Font;

// Something drawn over the world after it (screen-space interface).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void DrawOverlay(GraphicsDevice& device, int width, int height) = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int renderers = 0;   // visible this frame
    long triangles = 0;  // in the world's draws (sky and overlays aside), every instance counted
};

class RenderWorld final : public SceneService {
public:
    explicit RenderWorld(engine::Scene& scene);
    ~RenderWorld() override;

    // Toward the light (world space): from the upper left, in front of the scene.
    Vec3 lightDirection = glm::normalize(Vec3(-0.45f, 0.85f, -0.6f));

    Camera* MainCamera() const;
    const std::vector<Renderer*>& Renderers() const { return renderers_; }

    // Builds the frame's draw list for a target of `width` x `height` pixels (CPU only).
    void BuildFrame(int width, int height);
    // Builds and draws the frame into the device's current target.
    void Draw(GraphicsDevice& device, int width, int height);
    const RenderQueue& Queue() const { return queue_; }
    const RenderStats& Stats() const { return stats_; }

    void AddOverlay(RenderOverlay* overlay);
    void RemoveOverlay(RenderOverlay* overlay);

    // Engine-wide defaults: the material a renderer without one draws with, the unit
    // quad (XY plane, facing -Z) sprites and particles use, and the default font.
    static const Material& DefaultMaterial(ShaderKind shader);
    static const Mesh& QuadMesh();
    // "Fonts/Default" from the scene's resource store; nullptr when it has none.
    std::shared_ptr<const Font> DefaultFont();

    // ---- registration (renderers, cameras and shadows do this themselves) -------------
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void AddCamera(Camera& c);
    void RemoveCamera(Camera& c);
    void AddShadow(BlobShadow& s);
    void RemoveShadow(BlobShadow& s);
    // Height of the highest shadow-receiving surface under `p` within `maxDrop` below
    // it, ignoring renderers under `ignore`; false when there is none.
    bool GroundBelow(Vec3 p, float maxDrop, const SceneNode* ignore, float& groundY) const;

private:
    engine::Scene& scene_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<BlobShadow*> shadows_;
    std::vector<RenderOverlay*> overlays_;
    RenderQueue queue_;
    RenderStats stats_;
    std::shared_ptr<const Font> defaultFont_;
    bool fontTried_ = false;
};

}  // namespace engine
