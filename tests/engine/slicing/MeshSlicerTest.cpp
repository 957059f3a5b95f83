// Plane cuts of closed meshes: both pieces are closed and share the volume, the cut
// faces cover non-convex sections and leave holes open, and planes that cut nothing
// say so.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/MeshGenerator.h"
#include "engine/slicing/MeshSlicer.h"

using engine::CapPlacement;
using engine::CutMesh;
using engine::Mesh;
using engine::SlicePlane;
using engine::Vec2;
using engine::Vec3;

namespace {

// A prism over a counter-clockwise outline (and clockwise holes) in XY, from z 0 to `depth`.
Mesh Prism(const std::vector<std::vector<Vec2>>& loops, float depth) {
    // Points of all the loops go into one flat list, and each loop becomes a list of indices into
    // it, so the triangles from TriangulateLoops index that list too. The same triangles serve
    // both end caps.
    Mesh m;
    std::vector<Vec2> flat;
    std::vector<std::vector<uint32_t>> idx;
    for (const auto& loop : loops) {
        idx.emplace_back();
        for (Vec2 p : loop) {
            idx.back().push_back(uint32_t(flat.size()));
            flat.push_back(p);
        }
    }
    std::vector<uint32_t> tris;
    engine::TriangulateLoops(flat, idx, tris);
    // Side 0 is the cap at z 0 facing -Z, side 1 the cap at `depth` facing +Z. The far cap takes
    // the triangles as they come. The near one swaps the last two corners of each, otherwise it
    // would face into the body and the volume would come out wrong.
    for (int side = 0; side < 2; ++side) {
        const uint32_t base = uint32_t(m.vertices.size());
        for (Vec2 p : flat) {
            engine::MeshVertex v;
            v.position = {p.x, p.y, side ? depth : 0.0f};
            v.normal = {0, 0, side ? 1.0f : -1.0f};
            m.vertices.push_back(v);
        }
        for (size_t t = 0; t < tris.size(); t += 3) {
            if (side) m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
            else m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
        }
    }
    for (const auto& loop : loops) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const Vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
            // The edge direction turned a quarter to the right, which points away from the
            // material for both kinds of loop. The outline edge (0,0) to (2,0) gives (0,-1), below
            // the body. The clockwise hole edge (-0.5,-0.5) to (-0.5,0.5) gives (1,0), into the
            // hole. A loop wound the other way would get inward walls.
            const Vec3 n = glm::normalize(Vec3(b.y - a.y, a.x - b.x, 0));
            const uint32_t base = uint32_t(m.vertices.size());
            // Each wall has four vertices of its own, so its normal stays flat. Positions
            // therefore repeat between walls and caps, and the closed check has to hold for such a
            // mesh.
            for (Vec3 p : {Vec3(a, 0), Vec3(b, 0), Vec3(b, depth), Vec3(a, depth)}) {
                engine::MeshVertex v;
                v.position = p;
                v.normal = n;
                m.vertices.push_back(v);
            }
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    m.Finish();
    return m;
}

// Runs one cut and checks what must hold for any plane that really divides the body. A failed
// ASSERT leaves only this helper, so the caller goes on with its next cut, and the trace tells
// which one failed.
void ExpectClosedHalves(const Mesh& whole, const SlicePlane& plane, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(whole.IsClosed());
    const engine::MeshCut cut = CutMesh(whole, plane);
    ASSERT_TRUE(cut.cut);
    EXPECT_TRUE(cut.negative.IsClosed()) << "the negative piece is watertight";
    EXPECT_TRUE(cut.positive.IsClosed()) << "the positive piece is watertight";
    EXPECT_GT(cut.negative.Volume(), 1e-4);
    EXPECT_GT(cut.positive.Volume(), 1e-4);
    // The tolerance is relative to the body, so it suits the unit cube as well as the tube of
    // volume 6.
    EXPECT_NEAR(cut.negative.Volume() + cut.positive.Volume(), whole.Volume(), 1e-4 * whole.Volume());
    // Normals such as (1, -2, 3) are not of unit length. Distances to the normalized plane are in
    // mesh units, which is what the 1e-4 tolerance below means.
    const SlicePlane unit = plane.Normalized();
    for (const auto& v : cut.negative.vertices) EXPECT_LE(unit.SignedDistance(v.position), 1e-4f);
    for (const auto& v : cut.positive.vertices) EXPECT_GE(unit.SignedDistance(v.position), -1e-4f);
    for (const Mesh* piece : {&cut.negative, &cut.positive}) {
        ASSERT_EQ(piece->SubMeshCount(), whole.SubMeshCount() + 1) << "the cut face has a sub-mesh of its own";
        for (const auto& v : piece->vertices) {
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.normal.x) && std::isfinite(v.uv.x));
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        }
    }
}

}  // namespace

TEST(MeshSlicer, ACubeCutAnyWayGivesTwoClosedPiecesSharingItsVolume) {
    const Mesh cube = engine::GenerateMesh({});
    struct Case {
        const char* what;
        Vec3 point, normal;
    };
    // The diagonal and the corner planes pass exactly through existing vertices, where a cut has
    // to close without splitting an edge in its middle. The plane near a face leaves a slab 0.01
    // thick, still well above the smallest volume accepted.
    const Case cases[] = {
        {"through the middle, across X", {0, 0, 0}, {1, 0, 0}},
        {"off centre, across Y", {0, 0.3f, 0}, {0, 1, 0}},
        {"near a face", {0, 0, -0.49f}, {0, 0, -1}},
        {"along a face diagonal, through two edges", {0, 0, 0}, {1, -1, 0}},
        {"through a corner, slanted", {0.5f, 0.5f, 0.5f}, {1, -2, 3}},
        {"slanted, off centre", {0.1f, -0.05f, 0.2f}, {-0.3f, 0.8f, 0.52f}},
    };
    for (const Case& c : cases) ExpectClosedHalves(cube, SlicePlane::Through(c.point, c.normal), c.what);
}

TEST(MeshSlicer, CutFacesCloseNonConvexSectionsAndLeaveHolesOpen) {
    // An L: the arms [0,2]x[0,1] and [0,1]x[0,2], its notch at [1,2]x[1,2].
    const Mesh ell = Prism({{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 1.0f);
    // The 2 x 2 square less its 1 x 1 notch, one deep. A wrong Prism fails here, before any cut is
    // blamed.
    EXPECT_NEAR(ell.Volume(), 3.0, 1e-5);
    ExpectClosedHalves(ell, SlicePlane::Through({0, 0, 0.5f}, {0, 0, 1}), "across the prism: an L-shaped face");
    // The plane is x + y + 0.4z = 2.52. At the inner corner (1,1) it would need z = 1.3, above the
    // prism, so the positive piece is two separate lumps at the arm ends, each with its own cap.
    ExpectClosedHalves(ell, SlicePlane::Through({1.2f, 1.2f, 0.3f}, {1, 1, 0.4f}),
                       "slanted through the notch: two faces, one each side of it");
    ExpectClosedHalves(ell, SlicePlane::Through({1.5f, 0, 0}, {1, 0, 0}), "through the notch, across the lower arm");
    // A square tube: a ring-shaped face with a hole that must stay open.
    const Mesh tube = Prism({{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}}, 2.0f);
    // The outer area 4 less the hole's 1, times the depth 2.
    EXPECT_NEAR(tube.Volume(), 6.0, 1e-5);
    ExpectClosedHalves(tube, SlicePlane::Through({0, 0, 0.7f}, {0, 0, 1}), "across the tube: a face with a hole");
    // On this plane z runs from 0.5 to 1.5 over the outline, so it crosses the walls only and
    // never the end caps.
    ExpectClosedHalves(tube, SlicePlane::Through({0, 0, 1}, {0.2f, -0.3f, 1}), "slanted across the tube");
    // The section is two separate strips, one in each wall the plane passes through, with the hole
    // between them.
    ExpectClosedHalves(tube, SlicePlane::Through({0.1f, 0, 0}, {1, 0.1f, 0}), "along the tube, through its hole");
}

TEST(MeshSlicer, CutFacesTakeTheBodysLastSubMeshWhenAskedTo) {
    const Mesh cube = engine::GenerateMesh({});
    // The cap triangles join the cube's only sub-mesh, so the count stays 1 where the other tests
    // expect one more. The closed check shows that the cap is still there.
    const engine::MeshCut cut = CutMesh(cube, SlicePlane::Through({0, 0, 0}, {0, 1, 0}), CapPlacement::LastSubMesh);
    ASSERT_TRUE(cut.cut);
    EXPECT_EQ(cut.negative.SubMeshCount(), 1);
    EXPECT_TRUE(cut.negative.IsClosed());
    EXPECT_NEAR(cut.negative.Volume(), 0.5, 1e-5);
}

TEST(MeshSlicer, PlanesThatCutNothingSaySoWithoutGeometry) {
    const Mesh cube = engine::GenerateMesh({});
    struct Case {
        const char* what;
        SlicePlane plane;
    };
    // NAN compares false with everything, so a plain "too short" test on the length would let it
    // through. The plane on the face x 0.5 has all of the cube on one side or on the plane itself,
    // so there is nothing to divide.
    const Case cases[] = {
        {"a zero normal", SlicePlane::Through({0, 0, 0}, {0, 0, 0})},
        {"a normal too short to have a direction", SlicePlane::Through({0, 0, 0}, {1e-6f, 0, 0})},
        {"a normal that is not a number", SlicePlane::Through({0, 0, 0}, {NAN, 1, 0})},
        {"beside the cube", SlicePlane::Through({0, 2, 0}, {0, 1, 0})},
        {"on a face", SlicePlane::Through({0.5f, 0, 0}, {1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::MeshCut cut = CutMesh(cube, c.plane);
        EXPECT_FALSE(cut.cut);
        EXPECT_TRUE(cut.negative.vertices.empty() && cut.positive.vertices.empty());
    }
}
