#pragma once
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// The convex hull of a set of points in the node's local space (a mesh's vertices).
// Fewer than four points that span no volume give no shape: the collider then touches
// nothing.
class MeshCollider final : public Collider {
public:
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::span<const Vec3> vertices);

    static void Reflect(Fields<MeshCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    std::vector<Vec3> vertices_;
};

}  // namespace engine
