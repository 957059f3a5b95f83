#pragma once
// Cutting a triangle mesh along a plane into two closed pieces. Pure computation on
// values: it touches no scene, no GPU and no shared state, so the slicing worker runs
// it off the main thread.
//
// Each triangle is kept, split or dropped by side; the cut edges are chained into
// loops and every loop is capped (outer loops with their holes bridged in, then ear
// clipping, so non-convex sections and sections with holes close properly). Cut
// vertices take the normal and UV interpolated along their edge; cap vertices face
// out of their piece and take UVs from their place on the plane. A closed input gives
// two closed pieces whose volumes add up to the input's.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// The points p with dot(normal, p) == distance; `normal` need not be unit length.
struct SlicePlane {
    Vec3 normal{0.0f};
    float distance = 0.0f;

    static SlicePlane Through(Vec3 point, Vec3 normal) { return {normal, glm::dot(normal, point)}; }
    // A normal of length 1e-5 or less (or not finite) makes no plane.
    bool Valid() const;
    // The same plane with a unit normal (only for a valid plane).
    SlicePlane Normalized() const;
    // The plane seen from the space `toSpace` maps points into (an inverse model matrix, say).
    SlicePlane Transformed(const Mat4& toSpace) const;
    float SignedDistance(Vec3 p) const { return glm::dot(normal, p) - distance; }
};

// Where the cap triangles go: a sub-mesh of their own after the body's (drawn by a
// material of its own), or the body's last sub-mesh.
enum class CapPlacement : int { OwnSubMesh = 0, LastSubMesh = 1 };

struct MeshCut {
    // False when the plane is not valid or leaves the whole mesh on one side.
    bool cut = false;
    // The side the normal points away from, and the side it points to.
    Mesh negative, positive;
};

MeshCut CutMesh(const Mesh& mesh, const SlicePlane& plane, CapPlacement caps = CapPlacement::OwnSubMesh);

// Triangulates a polygon with holes in the plane: `loops` hold indices into `points`;
// counter-clockwise loops are outlines, clockwise ones holes (each hole goes to the
// smallest outline around it). Appends counter-clockwise index triples to `out`.
void TriangulateLoops(const std::vector<Vec2>& points, const std::vector<std::vector<uint32_t>>& loops,
                      std::vector<uint32_t>& out);

}  // namespace engine
