#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

void MeshCollider::Reflect(Fields<MeshCollider>& f) {
    f.Inherit<Collider>().Add("vertices", &MeshCollider::vertices_);
}

void MeshCollider::SetVertices(std::span<const Vec3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vec3 scale) const {
    if (vertices_.size() < 4) return nullptr;
    // The hull must enclose some volume.
    Vec3 mn = vertices_[0] * scale, mx = mn;
    for (Vec3 v : vertices_) {
        mn = glm::min(mn, v * scale);
        mx = glm::max(mx, v * scale);
    }
    Vec3 extent = mx - mn;
    if (std::min({extent.x, extent.y, extent.z}) < 1e-4f) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    for (Vec3 v : vertices_) hull->addPoint(detail::ToBt(v * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    // The margin grows the hull outwards; keep it close to the mesh.
    hull->setMargin(0.005f);
    return hull;
}

}  // namespace engine
