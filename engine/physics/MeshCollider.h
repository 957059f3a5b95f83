#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

// The convex hull of a set of points in the node's local space: a mesh's vertices, or
// those of a mesh resource (`sharedMesh`, e.g. a sliced piece). Fewer than four points
// that span no volume give no shape: the collider then touches nothing.
class MeshCollider final : public Collider {
public:
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::span<const Vec3> vertices);

    // The mesh this collider is the hull of (none when set from points alone).
    const std::shared_ptr<const Mesh>& SharedMesh() const { return sharedMesh_; }
    // Takes the hull of `mesh`. `hullPoints`, when given, are that hull's corners worked
    // out beforehand (HullPoints, e.g. off the main thread), which spares the main thread
    // reducing every vertex of the mesh.
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh, std::span<const Vec3> hullPoints = {});

    // The corners of the convex hull of `points` (no order promised); fewer than four
    // points, or points spanning no volume, come back as they are. Touches no engine
    // state: safe on any thread.
    static std::vector<Vec3> HullPoints(std::span<const Vec3> points);

    static void Reflect(Fields<MeshCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    std::vector<Vec3> vertices_;
    std::shared_ptr<const Mesh> sharedMesh_;
    bool verticesAreHull_ = false;  // the corners of their own hull already: no reduction
};

}  // namespace engine
