#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include "engine/physics/detail/PhysicsRuntime.h"
#include "engine/render/Mesh.h"

namespace engine {

void MeshCollider::Reflect(Fields<MeshCollider>& f) {
    f.Inherit<Collider>().Add("vertices", &MeshCollider::vertices_);
}

void MeshCollider::SetVertices(std::span<const Vec3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    sharedMesh_.reset();
    ShapeChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh, std::span<const Vec3> hullPoints) {
    sharedMesh_ = std::move(mesh);
    vertices_.clear();
    if (!hullPoints.empty()) {
        vertices_.assign(hullPoints.begin(), hullPoints.end());
    } else if (sharedMesh_) {
        vertices_.reserve(sharedMesh_->vertices.size());
        for (const MeshVertex& v : sharedMesh_->vertices) vertices_.push_back(v.position);
    }
    ShapeChanged();
}

std::vector<Vec3> MeshCollider::HullPoints(std::span<const Vec3> points) {
    if (points.size() < 4) return {points.begin(), points.end()};
    btConvexHullComputer hull;
    const btScalar volume = hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);
    if (volume <= 0 || hull.vertices.size() < 4) return {points.begin(), points.end()};
    std::vector<Vec3> out;
    out.reserve(size_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i) out.push_back(detail::FromBt(hull.vertices[i]));
    return out;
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
