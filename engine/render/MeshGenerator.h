#pragma once
// Procedural meshes: every solid the game's art is made of. A `.mesh.json` resource
// names a generator and its parameters, e.g.
//   {"generator": "HexagonPrism", "radius": 0.5, "height": 1}
//   {"generator": "Capsule", "radius": 0.3, "height": 1.2, "segments": 24}
// Sizes are world units; every solid is centred on its origin, its axis along Y.
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class MeshShape : int {
    Box = 0,
    Sphere = 1,
    Capsule = 2,
    Cylinder = 3,
    Cone = 4,
    Torus = 5,
    Disc = 6,   // flat, facing +Y
    Ring = 7,   // flat annulus, facing +Y
    Quad = 8,   // flat, in the XY plane facing -Z (toward the viewer)
    Plane = 9,  // flat, in the XZ plane facing +Y
    HexagonPrism = 10,
    RoundedBox = 11
};

struct MeshSpec {
    MeshShape generator = MeshShape::Box;
    Vec3 size{1.0f};            // Box, RoundedBox (x, y, z); Quad, Plane (x, then y or z)
    float radius = 0.5f;        // Sphere, Capsule, Cylinder, Cone, Disc, Ring (outer), HexagonPrism (corner)
    float innerRadius = 0.25f;  // Ring
    float height = 1.0f;        // Capsule (overall), Cylinder, Cone, HexagonPrism
    float tubeRadius = 0.15f;   // Torus (radius is to the tube's centre line)
    float cornerRadius = 0.1f;  // RoundedBox
    int segments = 24;          // around the axis
    int rings = 12;             // Sphere and Capsule latitude bands, Torus tube segments
    int subdivisions = 1;       // Plane cells per side
    // HexagonPrism: the inner measure instead of the prism, a box as wide as the
    // hexagon across its flats and as deep as the spacing of interlocking rows
    // (1.5 x radius), for laying tiles out.
    bool inner = false;

    static void Reflect(Fields<MeshSpec>& f) {
        f.Add("generator", &MeshSpec::generator)
            .Add("size", &MeshSpec::size)
            .Add("radius", &MeshSpec::radius)
            .Add("innerRadius", &MeshSpec::innerRadius)
            .Add("height", &MeshSpec::height)
            .Add("tubeRadius", &MeshSpec::tubeRadius)
            .Add("cornerRadius", &MeshSpec::cornerRadius)
            .Add("segments", &MeshSpec::segments)
            .Add("rings", &MeshSpec::rings)
            .Add("subdivisions", &MeshSpec::subdivisions)
            .Add("inner", &MeshSpec::inner);
    }
};

// The most segments, rings or subdivisions a mesh may have.
inline constexpr int MAX_MESH_DETAIL = 256;

// Builds the mesh a desc describes. Throws std::invalid_argument on sizes that make
// no solid (negative radius, fewer than 3 segments, inner radius beyond the outer) and
// on more than MAX_MESH_DETAIL segments, rings or subdivisions.
Mesh GenerateMesh(const MeshSpec& desc);

// How far a generated mesh's edges may sag inside the true solid (a chord's sagitta across
// a step around it, plus one along it where it curves both ways), in its units; 0 for
// flat-sided solids.
float DetailError(const MeshSpec& desc);
// GenerateMesh with levels of detail: rounded solids get coarser stand-ins with 3/4,
// 1/2, 3/8 and 1/4 of the segments and rings (at least 6 around and 3 along).
std::shared_ptr<Mesh> GenerateMeshWithDetail(const MeshSpec& desc);

}  // namespace engine

ORB_ENUM_NAMES(engine::MeshShape, {"Box", engine::MeshShape::Box}, {"Sphere", engine::MeshShape::Sphere},
               {"Capsule", engine::MeshShape::Capsule}, {"Cylinder", engine::MeshShape::Cylinder},
               {"Cone", engine::MeshShape::Cone}, {"Torus", engine::MeshShape::Torus},
               {"Disc", engine::MeshShape::Disc}, {"Ring", engine::MeshShape::Ring},
               {"Quad", engine::MeshShape::Quad}, {"Plane", engine::MeshShape::Plane},
               {"HexagonPrism", engine::MeshShape::HexagonPrism},
               {"RoundedBox", engine::MeshShape::RoundedBox});
