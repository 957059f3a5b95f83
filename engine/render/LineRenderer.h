#pragma once
// A line through two or more points, drawn as a flat ribbon turned toward the camera,
// its width and colour running from the start values to the end values. Points are
// world positions (or the node's local ones with useWorldSpace off).
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
public:
    LineRenderer() { receiveShadows = false; }

    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    bool loop = false;                         // joins the last point back to the first
    float startWidth = 0.1f, endWidth = 0.1f;  // world units
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};

    static void Reflect(Fields<LineRenderer>& f) {
        f.Inherit<Renderer>();
        f.Add("positions", &LineRenderer::positions)
            .Add("useWorldSpace", &LineRenderer::useWorldSpace)
            .Add("loop", &LineRenderer::loop)
            .Add("startWidth", &LineRenderer::startWidth)
            .Add("endWidth", &LineRenderer::endWidth)
            .Add("startColor", &LineRenderer::startColor)
            .Add("endColor", &LineRenderer::endColor);
    }

    int PositionCount() const { return int(positions.size()); }
    void SetPositionCount(int count) { positions.resize(size_t(count < 0 ? 0 : count), Vec3(0.0f)); }
    // Index out of range: ignored (set) / zero (get).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    // A point in world space.
    Vec3 WorldPoint(int index) const;

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

protected:
    ShaderKind DefaultShader() const override { return ShaderKind::Line; }

private:
    Mesh ribbon_;
};

}  // namespace engine
