// Procedural meshes: closed solids enclose the volume they should, flat shapes face
// the way they say, every triangle agrees with its normals, and bad files are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/render/MeshGenerator.h"
#include "support/TempDir.h"

namespace {

using engine::MeshShape;
using engine::MeshSpec;
using engine::Vec3;

// Compares generated meshes with what geometry says they should be: volumes of solids, areas and
// facing of flat shapes, and the distance of coarser levels from the true surface. Each test
// starts from a default spec, changes a few fields, generates the mesh and passes it through a
// shared check of indices, winding and normals before measuring it. Bad specs are tried twice,
// directly and through files, because the two ways report with different exceptions. The last
// tests cover levels of detail and when a mesh loses them.
constexpr double PI = 3.14159265358979;

// Fields a test leaves alone keep the spec's defaults, and expected numbers depend on them: the
// sphere's 4/3 x PI x 0.125, for instance, needs a default radius of 0.5.
MeshSpec Shape(MeshShape shape) {
    MeshSpec s;
    s.generator = shape;
    return s;
}

// Every index in range, every triangle wound to agree with its vertex normals.
void ExpectWellFormed(const engine::Mesh& m, const char* what) {
    // A failed ASSERT leaves only this helper, and the calling test carries on. It must stop here,
    // though, since the loop below reads indices in threes.
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_FALSE(m.indices.empty()) << what;
    int disagree = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        // Checked before the indices are used, as the lines below would otherwise read outside the
        // vertex array.
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + size_t(k)], m.vertices.size()) << what;
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Summing the three normals works for flat and smooth shading alike. A triangle without
        // area has a zero cross product, so the dot product is 0 and it counts as a disagreement
        // too.
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++disagree;
    }
    EXPECT_EQ(disagree, 0) << what << ": triangles wound against their normals";
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << what;
        EXPECT_NEAR(glm::length(v.outlineNormal), 1.0f, 1e-4f) << what;
    }
}

TEST(MeshGenerator, ClosedSolidsHaveTheirVolume) {
    struct Case {
        const char* what;
        MeshSpec desc;
        // The tolerance is a share of the volume. Flat-sided solids are exact up to rounding,
        // while round ones fall short because their facets cut inside the curve: the sphere's 0.02
        // allows about 0.0105 on 0.5236.
        double volume, tolerance;  // relative
        Vec3 size;                 // bounding box
    };
    auto with = [](MeshShape shape, auto&& set) {
        MeshSpec s = Shape(shape);
        set(s);
        return s;
    };
    // The rounded box's volume is added up from parts: the core 0.6 cubed, six slabs 0.2 thick,
    // twelve quarter cylinders that make three whole ones of length 0.6, and eight corners that
    // make one sphere of radius 0.2. That is 0.216 + 0.432 + 0.226 + 0.034, about 0.908.
    const double inner = 0.6;  // rounded box: 1 - 2 x 0.2
    const Case cases[] = {
        {"box",
         with(MeshShape::Box,
              [](MeshSpec& s) {
                  s.size = {1, 2, 3};
              }),
         6.0,
         1e-6,
         {1, 2, 3}},
        {"rounded box",
         with(MeshShape::RoundedBox,
              [](MeshSpec& s) {
                  s.cornerRadius = 0.2f;
                  s.rings = 24;
              }),
         inner * inner * inner + 3 * 0.4 * inner * inner + PI * 0.04 * 3 * inner + 4.0 / 3.0 * PI * 0.008,
         0.01,
         {1, 1, 1}},
        {"sphere",
         with(MeshShape::Sphere,
              [](MeshSpec& s) {
                  // A count divisible by four lets vertices land on both the X and Z extremes,
                  // which the size check to 1e-4 needs. With 50 segments starting on X, the Z
                  // extent would come out about 0.002 short.
                  s.segments = 48;
                  s.rings = 24;
              }),
         4.0 / 3.0 * PI * 0.125,
         0.02,
         {1, 1, 1}},
        {"capsule",
         with(MeshShape::Capsule,
              [](MeshSpec& s) {
                  // The height includes both caps: 2 is a cylinder of length 1 plus two half
                  // spheres of radius 0.5, hence the two terms of the volume.
                  s.height = 2.0f;
                  s.segments = 48;
                  s.rings = 24;
              }),
         PI * 0.25 * 1.0 + 4.0 / 3.0 * PI * 0.125,
         0.02,
         {1, 2, 1}},
        {"cylinder",
         with(MeshShape::Cylinder, [](MeshSpec& s) { s.segments = 64; }),
         PI * 0.25,
         0.01,
         {1, 1, 1}},
        {"cone",
         with(MeshShape::Cone, [](MeshSpec& s) { s.segments = 64; }),
         PI * 0.25 / 3.0,
         0.01,
         {1, 1, 1}},
        {"torus",
         with(MeshShape::Torus,
              [](MeshSpec& s) {
                  // The ring radius runs to the middle of the tube, so the full width is 2 x (0.4
                  // + 0.1) = 1.0 and the height 2 x 0.1 = 0.2.
                  s.radius = 0.4f;
                  s.tubeRadius = 0.1f;
                  s.segments = 64;
                  s.rings = 32;
              }),
         2 * PI * PI * 0.4 * 0.01,
         0.02,
         {1.0f, 0.2f, 1.0f}},
        {"hexagon prism",
         with(MeshShape::HexagonPrism,
              [](MeshSpec& s) {
                  // The corners point along Z and the flats along X, so the prism is 2 x 0.5 = 1.0
                  // deep but only sqrt(3) x 0.5, about 0.866, wide.
                  s.radius = 0.5f;
                  s.height = 0.3f;
              }),
         1.5 * std::sqrt(3.0) * 0.25 * 0.3,
         1e-5,
         {float(std::sqrt(3.0) * 0.5), 0.3f, 1.0f}},
        // The layout measure: as wide as the flats, as deep as the row spacing (1.5 x radius).
        {"hexagon inner measure",
         with(MeshShape::HexagonPrism, [](MeshSpec& s) { s.inner = true; }),
         std::sqrt(3.0) * 0.5 * 0.75,
         1e-5,
         {float(std::sqrt(3.0) * 0.5), 1.0f, 0.75f}},
    };
    for (const Case& c : cases) {
        engine::Mesh m = engine::GenerateMesh(c.desc);
        ExpectWellFormed(m, c.what);
        // A volume is only meaningful for a closed surface, so this result explains a wrong one
        // below.
        EXPECT_TRUE(m.IsClosed()) << c.what;
        EXPECT_GT(m.Volume(), 0.0) << c.what;
        EXPECT_NEAR(m.Volume(), c.volume, c.volume * c.tolerance + 1e-9) << c.what;
        Vec3 size = m.LocalBounds().Size();
        EXPECT_NEAR(size.x, c.size.x, 1e-4f) << c.what;
        EXPECT_NEAR(size.y, c.size.y, 1e-4f) << c.what;
        EXPECT_NEAR(size.z, c.size.z, 1e-4f) << c.what;
        EXPECT_NEAR(glm::length(m.LocalBounds().center), 0.0f, 1e-4f) << c.what << " is centred";
    }
}

TEST(MeshGenerator, FlatShapesFaceTheirSide) {
    struct Case {
        const char* what;
        MeshShape shape;
        Vec3 facing;
        double area;
    };
    const Case cases[] = {
        {"disc", MeshShape::Disc, {0, 1, 0}, PI * 0.25},
        {"ring", MeshShape::Ring, {0, 1, 0}, PI * (0.25 - 0.0625)},
        {"quad", MeshShape::Quad, {0, 0, -1}, 1.0},
        {"plane", MeshShape::Plane, {0, 1, 0}, 1.0},
    };
    for (const Case& c : cases) {
        MeshSpec s = Shape(c.shape);
        // With 96 segments the disc's polygon has about 0.07 % less area than the circle, well
        // inside the 1 % allowed below.
        s.segments = 96;
        s.subdivisions = 3;
        engine::Mesh m = engine::GenerateMesh(s);
        ExpectWellFormed(m, c.what);
        EXPECT_FALSE(m.IsClosed()) << c.what;
        double area = 0.0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 d = m.vertices[m.indices[i + 2]].position;
            Vec3 face = glm::cross(b - a, d - a);
            // Tested for each triangle, because the area sum uses lengths and would not notice a
            // flipped one.
            EXPECT_GT(glm::dot(face, c.facing), 0.0f) << c.what;
            area += 0.5 * glm::length(face);
        }
        EXPECT_NEAR(area, c.area, c.area * 0.01) << c.what;
    }
}

TEST(MeshGenerator, OutlineNormalsCloseHardEdges) {
    // At a cube corner the three face normals meet; the hull pushes along their average.
    engine::Mesh box = engine::GenerateMesh(Shape(MeshShape::Box));
    for (const auto& v : box.vertices) {
        // The box is centred on the origin, so the signs of a corner's position give its diagonal:
        // (0.5, -0.5, 0.5) leads to (1, -1, 1) / sqrt(3). This holds only while every box vertex
        // is a corner; one inside a face would have a coordinate of 0.
        Vec3 expected = glm::normalize(glm::sign(v.position));
        EXPECT_NEAR(glm::dot(v.outlineNormal, expected), 1.0f, 1e-4f);
    }
}

TEST(MeshGenerator, BadSizesAndFilesAreRefused) {
    auto bad = [](MeshShape shape, auto&& set) {
        MeshSpec s = Shape(shape);
        set(s);
        return s;
    };
    // Some specs are refused for how fields combine, not for a single value: a capsule of height
    // 0.5 has no room for two caps of radius 0.5, and a ring's inner radius of 0.6 exceeds its
    // outer 0.5.
    const MeshSpec cases[] = {
        bad(MeshShape::Sphere, [](MeshSpec& s) { s.radius = -1; }),
        bad(MeshShape::Cylinder, [](MeshSpec& s) { s.segments = 2; }),
        bad(MeshShape::Ring, [](MeshSpec& s) { s.innerRadius = 0.6f; }),
        bad(MeshShape::Capsule, [](MeshSpec& s) { s.height = 0.5f; }),
        bad(MeshShape::Box,
            [](MeshSpec& s) {
                s.size = {1, 0, 1};
            }),
        bad(MeshShape::Torus, [](MeshSpec& s) { s.tubeRadius = 0.6f; }),
        // Found by fuzzing: counts like these took minutes and gigabytes (or overflowed).
        bad(MeshShape::Sphere, [](MeshSpec& s) { s.segments = 2147483647; }),
        bad(MeshShape::Torus, [](MeshSpec& s) { s.rings = 100000; }),
        bad(MeshShape::Plane, [](MeshSpec& s) { s.subdivisions = 257; }),
    };
    for (const MeshSpec& s : cases) EXPECT_THROW(engine::GenerateMesh(s), std::invalid_argument);
    // The limit itself is allowed, for both counts at once. The helper only fills in a spec, so it
    // serves for a valid one as well.
    EXPECT_NO_THROW(engine::GenerateMesh(bad(MeshShape::Sphere, [](MeshSpec& s) {
        s.segments = s.rings = engine::MAX_MESH_DETAIL;
    }))) << "the finest mesh allowed still builds";

    testing_support::TempDir dir("orbcast-meshes");
    dir.Write("Meshes/Tile.mesh.json", R"({"generator": "HexagonPrism", "radius": 0.5, "height": 0.3})");
    dir.Write("Meshes/Blob.mesh.json", R"({"generator": "Blob"})");
    dir.Write("Meshes/Flat.mesh.json", R"({"generator": "Sphere", "radius": 0})");
    dir.Write("Meshes/Empty.mesh.json", R"({"radius": 1})");
    // Counts read from a file must meet the same limits as those set in code.
    dir.Write("Meshes/Fine.mesh.json", R"({"generator": "Sphere", "segments": 100000, "rings": 100000})");
    engine::Resources store(dir.Path());
    auto tile = store.Load<engine::Mesh>("Meshes/Tile");
    EXPECT_NEAR(tile->LocalBounds().Size().y, 0.3f, 1e-5f);
    // The first handle is still held here, so the second load can be compared with it by address.
    EXPECT_EQ(tile.Get(), store.Load<engine::Mesh>("Meshes/Tile").Get()) << "loaded once, shared";
    for (const char* path : {"Meshes/Blob", "Meshes/Flat", "Meshes/Empty", "Meshes/Fine"}) {
        try {
            (void)store.Load<engine::Mesh>(path);
            // Reached only if the load returned. Only AssetError is caught, so a plain
            // std::invalid_argument escaping from the generator would fail the test.
            ADD_FAILURE() << path << " loaded";
        } catch (const engine::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(path) + ".mesh.json"), std::string::npos)
                << e.what();
        }
    }
}

// Levels of detail of the rounded solids: each coarser level has fewer triangles and a
// larger error, stays well formed (closed where the solid is), and its error bounds how
// far the middle of any of its edges lies inside the true solid, as it should to be
// trusted for picking a level by size on screen.
TEST(MeshGenerator, CoarserLevelsStayWithinTheirError) {
    struct Case {
        MeshSpec spec;
        // Distance of a point from the true surface (positive inside), or none to skip.
        double (*inside)(Vec3 p, const MeshSpec& s);
    };
    auto sphere = Shape(MeshShape::Sphere);
    sphere.segments = 32;
    sphere.rings = 16;
    auto capsule = Shape(MeshShape::Capsule);
    capsule.height = 2.0f;
    auto cylinder = Shape(MeshShape::Cylinder);
    auto torus = Shape(MeshShape::Torus);
    torus.radius = 0.4f;
    torus.tubeRadius = 0.12f;
    torus.segments = 32;
    const Case cases[] = {
        {sphere, [](Vec3 p, const MeshSpec& s) { return double(s.radius) - glm::length(p); }},
        {capsule,
         [](Vec3 p, const MeshSpec& s) {
             // c is half the length of the capsule's inner axis, here 2 x 0.5 - 0.5 = 0.5.
             // Clamping y finds the nearest point on that axis: (0, 0.9, 0) is measured from (0,
             // 0.5, 0), 0.4 away and so 0.1 inside.
             float c = s.height * 0.5f - s.radius;
             return double(s.radius) - glm::length(p - Vec3(0, std::clamp(p.y, -c, c), 0));
         }},
        {cylinder, nullptr},
        {torus, nullptr},
        {Shape(MeshShape::Disc), nullptr},
    };
    for (const Case& c : cases) {
        auto mesh = engine::GenerateMeshWithDetail(c.spec);
        const std::string what = std::string(engine::EnumName(c.spec.generator));
        ASSERT_GE(mesh->CoarserLevels().size(), 3u) << what;
        EXPECT_NEAR(mesh->DetailError(), engine::DetailError(c.spec), 1e-7f) << what;
        // These two carry the previous level's values through the loop, so each level is compared
        // with the one before it and not just with the finest.
        size_t triangles = mesh->indices.size() / 3;
        float error = mesh->DetailError();
        std::vector<const engine::Mesh*> levels{mesh.get()};
        for (const auto& level : mesh->CoarserLevels()) {
            ASSERT_TRUE(level.mesh) << what;
            EXPECT_LT(level.mesh->indices.size() / 3, triangles) << what;
            EXPECT_GT(level.error, error) << what;
            triangles = level.mesh->indices.size() / 3;
            error = level.error;
            ExpectWellFormed(*level.mesh, what.c_str());
            EXPECT_EQ(level.mesh->IsClosed(), mesh->IsClosed()) << what;
            levels.push_back(level.mesh.get());
        }
        if (!c.inside) continue;
        for (size_t k = 0; k < levels.size(); ++k) {
            const engine::Mesh& m = *levels[k];
            // levels starts with the full mesh, so entry k belongs to CoarserLevels()[k - 1], and
            // entry 0 takes its error from the mesh itself.
            const float bound = k == 0 ? mesh->DetailError() : mesh->CoarserLevels()[k - 1].error;
            double deepest = 0.0;
            for (size_t i = 0; i < m.indices.size(); i += 3)
                for (int e = 0; e < 3; ++e) {
                    Vec3 a = m.vertices[m.indices[i + size_t(e)]].position;
                    Vec3 b = m.vertices[m.indices[i + size_t((e + 1) % 3)]].position;
                    // The middle of a chord is its deepest point below a round surface. On a
                    // circle of radius 0.5 with 32 segments it lies 0.5 x (1 - cos(PI / 32)),
                    // about 0.0024, inside.
                    deepest = std::max(deepest, c.inside((a + b) * 0.5f, c.spec));
                }
            EXPECT_LE(deepest, bound * 1.001 + 1e-6) << what << " level " << k;
            // The bound is checked from both sides: too small an error would let a visibly coarse
            // level be picked, too large a one would keep fine levels longer than needed.
            EXPECT_GE(deepest, bound * 0.6) << what << " level " << k << ": the error is far too large";
        }
    }
}

TEST(MeshGenerator, ACopyOrAnEditedMeshHasNoCoarserLevels) {
    auto sphere = engine::GenerateMeshWithDetail(Shape(MeshShape::Sphere));
    ASSERT_FALSE(sphere->CoarserLevels().empty());
    engine::Mesh copy(*sphere);
    EXPECT_TRUE(copy.CoarserLevels().empty());
    // Declared first and assigned on the next line so that operator= runs; initialising it from
    // the sphere would use the copy constructor again.
    engine::Mesh assigned;
    assigned = *sphere;
    EXPECT_TRUE(assigned.CoarserLevels().empty());
    sphere->vertices.resize(3);
    sphere->indices = {0, 1, 2};
    // The levels were made from the old sphere and no longer match the single triangle left, so
    // they must be gone after Finish.
    sphere->Finish();
    EXPECT_TRUE(sphere->CoarserLevels().empty());
    // Without levels the mesh has to return itself, hence the comparison by address.
    EXPECT_EQ(&sphere->ForScreen(1.0f, 100.0f), sphere.get());
    // Flat-sided solids have no levels.
    EXPECT_TRUE(engine::GenerateMeshWithDetail(Shape(MeshShape::Box))->CoarserLevels().empty());
    EXPECT_TRUE(engine::GenerateMeshWithDetail(Shape(MeshShape::HexagonPrism))->CoarserLevels().empty());
}

}  // namespace
