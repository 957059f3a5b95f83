#pragma once
// Draws a mesh at its node with the renderer's materials: material i draws sub-mesh i
// (extra materials draw the last sub-mesh again, e.g. an outline over the body).
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
public:
    Res<Mesh> mesh;

    static void Reflect(Fields<MeshRenderer>& f) {
        f.Inherit<Renderer>();
        f.Add("mesh", &MeshRenderer::mesh);
    }

    // Draws a mesh made at run time (sliced pieces); replaces `mesh`.
    void SetMesh(std::shared_ptr<const Mesh> m) { mesh = Res<Mesh>(std::move(m), std::string()); }

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

private:
    mutable uint64_t boundsVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
    mutable Bounds bounds_;
};

}  // namespace engine
