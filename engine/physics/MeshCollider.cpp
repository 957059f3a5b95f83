/*
 * Stores a point set, given directly or copied from a mesh, and builds a convex Bullet shape from
 * it. Both setters replace the points and the flag verticesAreHull_ together, then call
 * ShapeChanged; CreateShape later reads the two. HullPoints works on its arguments alone and can
 * thin a large set beforehand.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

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
    verticesAreHull_ = false;
    ShapeChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh, std::span<const Vec3> hullPoints) {
    sharedMesh_ = std::move(mesh);
    // A null mesh without hull points leaves the list empty, and CreateShape then gives no shape.
    vertices_.clear();
    verticesAreHull_ = !hullPoints.empty();
    if (!hullPoints.empty()) {
        vertices_.assign(hullPoints.begin(), hullPoints.end());
    } else if (sharedMesh_) {
        vertices_.reserve(sharedMesh_->vertices.size());
        for (const MeshVertex& v : sharedMesh_->vertices) vertices_.push_back(v.position);
    }
    ShapeChanged();
}

namespace {
// Directions spread evenly over the sphere (a Fibonacci lattice).
constexpr int HULL_DIRECTIONS = 64;
// The list is built on first use; C++ runs the initialisation of a local static once even when
// several threads arrive together, which HullPoints relies on.
const std::vector<Vec3>& HullDirections() {
    static const std::vector<Vec3> dirs = [] {
        std::vector<Vec3> d;
        const float golden = PI * (3.0f - std::sqrt(5.0f));
        for (int i = 0; i < HULL_DIRECTIONS; ++i) {
            // Height falls in equal steps from 0.984 to -0.984 while each point turns by the
            // golden angle, so no direction repeats and the poles are not crowded.
            const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(HULL_DIRECTIONS);
            const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
            d.emplace_back(r * std::cos(golden * float(i)), y, r * std::sin(golden * float(i)));
        }
        return d;
    }();
    return dirs;
}
}  // namespace

std::vector<Vec3> MeshCollider::HullPoints(std::span<const Vec3> points) {
    if (points.size() < 4) return {points.begin(), points.end()};
    // Many points: the hull of the farthest ones in evenly spread directions stands for
    // theirs (a dense mesh's hull to within a sliver), at a fraction of the cost.
    std::vector<Vec3> extremes;
    std::span<const Vec3> input = points;
    if (points.size() > size_t(HULL_DIRECTIONS)) {
        std::vector<size_t> best(HULL_DIRECTIONS, 0);
        std::vector<float> far(HULL_DIRECTIONS, -INFINITY);
        const auto& dirs = HullDirections();
        for (size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < HULL_DIRECTIONS; ++k) {
                const float d = glm::dot(points[i], dirs[size_t(k)]);
                if (d > far[size_t(k)]) far[size_t(k)] = d, best[size_t(k)] = i;
            }
        // One point may be farthest in several directions; sorting brings equal indices together
        // so that unique can drop the repeats. At most 64 points remain.
        std::sort(best.begin(), best.end());
        best.erase(std::unique(best.begin(), best.end()), best.end());
        for (size_t i : best) extremes.push_back(points[i]);
        input = extremes;
    }
    btConvexHullComputer hull;
    const btScalar volume = hull.compute(&input[0].x, int(sizeof(Vec3)), int(input.size()), 0, 0);
    if (volume <= 0 || hull.vertices.size() < 4) return {input.begin(), input.end()};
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
    // A box thinner than 1e-4 along any axis counts as flat. Callers must cope with the null
    // result.
    if (std::min({extent.x, extent.y, extent.z}) < 1e-4f) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which would otherwise run for each point; the
    // recalcLocalAabb call below does it once.
    for (Vec3 v : vertices_) hull->addPoint(detail::ToBt(v * scale), false);
    hull->recalcLocalAabb();
    if (!verticesAreHull_) hull->optimizeConvexHull();
    // The margin grows the hull outwards; keep it close to the mesh.
    hull->setMargin(0.005f);
    return hull;
}

}  // namespace engine
