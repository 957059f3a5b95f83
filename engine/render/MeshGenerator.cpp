/*
 * Builds triangle meshes from a MeshSpec, either directly or from a JSON resource. Load reads the
 * spec and passes it to GenerateMeshWithDetail, which calls GenerateMesh once for the full mesh
 * and, for round shapes, again for each coarser level. GenerateMesh checks the sizes its shape
 * uses, then emits vertices and triangles through a Builder that writes straight into the mesh.
 * Finish must follow the last triangle, and SetCoarser must follow Finish, which clears the
 * levels. Bad sizes travel as std::invalid_argument up to Load, which reports them through its
 * context.
 */
#include "engine/render/MeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/Resources.h"

namespace engine {

namespace {

// Collects vertices and triangles, then orients every triangle to agree with its
// vertices' normals and drops the degenerate ones (poles, cone tips).
class Builder {
public:
    explicit Builder(Mesh& m) : mesh_(m) {}
    // The normal need not be unit length but must not be zero, since normalizing divides by its
    // length. The outline normal is a placeholder until Finish computes it.
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_.vertices.push_back({p, glm::normalize(n), uv, Vec3(0, 1, 0)});
        return uint32_t(mesh_.vertices.size() - 1);
    }
    // Callers may pass the corners in either winding, but all three vertices must already be added
    // with their final normals, because those decide which way the triangle faces.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 pa = mesh_.vertices[a].position, pb = mesh_.vertices[b].position,
                   pc = mesh_.vertices[c].position;
        Vec3 face = glm::cross(pb - pa, pc - pa);
        // The cross product's length is twice the triangle's area. A face this thin has no
        // reliable direction, so it is dropped before the facing test.
        if (glm::length(face) < 1e-9f) return;
        Vec3 n = mesh_.vertices[a].normal + mesh_.vertices[b].normal + mesh_.vertices[c].normal;
        if (glm::dot(face, n) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // Corners must run around the outline, as the cut goes from a to c. Each half is checked on
    // its own, so when c and d meet at a cone tip, the first triangle stays and the second is
    // dropped.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A point of a profile revolved about Y: distance from the axis, height, and the
    // normal in the (radial, up) plane.
    struct ProfilePoint {
        float radius, y;
        Vec2 normal;
    };
    // Revolves a strip of profile points about Y into a smooth band of `segments`.
    void Revolve(const std::vector<ProfilePoint>& strip, int segments) {
        // Indices count from here, so several bands can be added to one mesh without touching each
        // other's vertices.
        const uint32_t base = uint32_t(mesh_.vertices.size());
        // One column more than there are segments: the last repeats the first position with u = 1,
        // so the texture does not run backwards across the final segment.
        const int cols = segments + 1;
        for (size_t i = 0; i < strip.size(); ++i) {
            const ProfilePoint& p = strip[i];
            for (int j = 0; j <= segments; ++j) {
                // The modulo gives the last column angle 0 instead of 2 pi, whose sine is not
                // exactly zero in floats, so both sides of the seam have identical positions.
                float a = 2.0f * PI * float(j % segments) / float(segments);
                float c = std::cos(a), s = std::sin(a);
                Vertex({p.radius * c, p.y, p.radius * s}, {p.normal.x * c, p.normal.y, p.normal.x * s},
                       {float(j) / float(segments),
                        strip.size() > 1 ? float(i) / float(strip.size() - 1) : 0.0f});
            }
        }
        for (size_t i = 0; i + 1 < strip.size(); ++i)
            for (int j = 0; j < segments; ++j) {
                // Vertices lie row by row. With 24 segments, cols is 25, so i = 1, j = 3 gives
                // offsets 28, 29, 54 and 53 from base, in order around the quad.
                uint32_t a = base + uint32_t(i * cols + j), b = a + 1, c = a + uint32_t(cols) + 1,
                         d = a + uint32_t(cols);
                Quad(a, b, c, d);
            }
    }

private:
    Mesh& mesh_;
};

void Require(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

// Each face gets four vertices of its own, 24 in all, so normals are not shared across edges and
// the edges stay hard.
void Box(Builder& b, Vec3 size) {
    Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n(0.0f);
            n[axis] = float(sign);
            Vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            // Multiplying by component leaves the face centre. For size (2, 4, 6), axis 1 and sign
            // 1, the centre is (0, 2, 0) and the corners run from (-1, 2, -3) to (1, 2, 3).
            Vec3 c = n * h;
            Vec3 du = u * h, dv = v * h;
            uint32_t i0 = b.Vertex(c - du - dv, n, {0, 0}), i1 = b.Vertex(c + du - dv, n, {1, 0}),
                     i2 = b.Vertex(c + du + dv, n, {1, 1}), i3 = b.Vertex(c - du + dv, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
        }
}

// Lays a grid over each face of the sharp box, then moves every grid point to lie `corner` away
// from a smaller inner box, which yields flat faces, round edges and round corners together.
void RoundedBox(Mesh& mesh, Builder& b, Vec3 size, float corner, int steps) {
    Vec3 h = size * 0.5f;
    // Limiting the radius to half the shortest side keeps `inner` from going negative, which would
    // turn the clamp range below inside out.
    corner = std::min({corner, h.x, h.y, h.z});
    Vec3 inner = h - Vec3(corner);
    steps = std::max(1, steps);
    // Grid coordinates along one axis: rounded band, flat middle, rounded band.
    auto coords = [&](float half, float in) {
        std::vector<float> c;
        // With half 1, in 0.6 and 2 steps the two loops give -1, -0.8, -0.6, 0.6, 0.8, 1. The gap
        // in the middle is the flat part, a single cell wide.
        for (int i = 0; i <= steps; ++i) c.push_back(-half + (half - in) * float(i) / float(steps));
        for (int i = steps; i >= 0; --i) c.push_back(half - (half - in) * float(i) / float(steps));
        return c;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            std::vector<float> cu = coords(h[ua], inner[ua]), cv = coords(h[va], inner[va]);
            uint32_t base = uint32_t(mesh.vertices.size());
            for (size_t i = 0; i < cu.size(); ++i)
                for (size_t j = 0; j < cv.size(); ++j) {
                    Vec3 p(0.0f);
                    p[axis] = float(sign) * h[axis];
                    p[ua] = cu[i];
                    p[va] = cv[j];
                    // The nearest point of the inner box. With half size 1 and corner 0.4, p = (1,
                    // 0.8, 0.6) clamps to (0.6, 0.6, 0.6); the direction (0.4, 0.2, 0) becomes the
                    // normal, and the vertex lands near (0.96, 0.78, 0.6).
                    Vec3 clamped = glm::clamp(p, -inner, inner);
                    Vec3 d = p - clamped;
                    Vec3 n = glm::length(d) > 1e-7f ? glm::normalize(d) : Vec3(0.0f);
                    // With a corner radius of 0 the point does not move when clamped and has no
                    // direction, so the face's own normal is used.
                    if (glm::length(n) < 0.5f) n[axis] = float(sign);
                    b.Vertex(clamped + n * corner, n,
                             {float(i) / float(cu.size() - 1), float(j) / float(cv.size() - 1)});
                }
            uint32_t rows = uint32_t(cv.size());
            for (uint32_t i = 0; i + 1 < cu.size(); ++i)
                for (uint32_t j = 0; j + 1 < rows; ++j) {
                    // Here j runs fastest, so a + 1 is the next step along va and a + rows the
                    // next along ua.
                    uint32_t a = base + i * rows + j;
                    b.Quad(a, a + rows, a + rows + 1, a + 1);
                }
        }
}

// Returns steps + 1 points, both ends included, so steps must be at least 1. Radius 0.5 from 0 to
// pi in 2 steps gives the top pole, a point at distance 0.5 on the equator, and the bottom pole.
std::vector<Builder::ProfilePoint> Arc(float radius, float yOffset, float fromAngle, float toAngle,
                                       int steps) {
    // Angles from the +Y pole down (0 = top, pi = bottom).
    std::vector<Builder::ProfilePoint> pts;
    for (int i = 0; i <= steps; ++i) {
        float phi = fromAngle + (toAngle - fromAngle) * float(i) / float(steps);
        float s = std::sin(phi), c = std::cos(phi);
        pts.push_back({radius * s, yOffset + radius * c, {s, c}});
    }
    return pts;
}

// For r = 0.5 the prism is about 0.866 wide across its flats and 1 deep from corner to corner,
// while the inner box has the same width but is only 0.75 deep.
void HexagonPrism(Builder& b, float r, float height, bool inner) {
    const float w = std::sqrt(3.0f) * r;
    if (inner) {
        Box(b, {w, height, 1.5f * r});
        return;
    }
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // Pointy along Z: corners at 90 + 60k degrees, flats facing +-X.
    Vec3 corner[6];
    for (int k = 0; k < 6; ++k) {
        float a = (90.0f + 60.0f * float(k)) * DEG2RAD;
        corner[k] = {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    for (int side = 0; side < 2; ++side) {
        float y = side ? y1 : y0;
        Vec3 n(0, side ? 1.0f : -1.0f, 0);
        uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t ring[6];
        for (int k = 0; k < 6; ++k)
            ring[k] = b.Vertex(corner[k] + Vec3(0, y, 0), n,
                               {0.5f + corner[k].x / (2 * r), 0.5f + corner[k].z / (2 * r)});
        // Both caps use the same corner order although they face opposite ways; Builder::Triangle
        // flips whichever one disagrees with its normal.
        for (int k = 0; k < 6; ++k) b.Triangle(c, ring[k], ring[(k + 1) % 6]);
    }
    for (int k = 0; k < 6; ++k) {
        Vec3 a = corner[k], c = corner[(k + 1) % 6];
        // The midpoint of two neighbouring corners lies straight out from the axis. For k = 1 the
        // corners are at 150 and 210 degrees, so the normal points along -X.
        Vec3 n = glm::normalize((a + c) * 0.5f);
        uint32_t i0 = b.Vertex(a + Vec3(0, y0, 0), n, {0, 0}), i1 = b.Vertex(c + Vec3(0, y0, 0), n, {1, 0}),
                 i2 = b.Vertex(c + Vec3(0, y1, 0), n, {1, 1}), i3 = b.Vertex(a + Vec3(0, y1, 0), n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
}

}  // namespace

Mesh GenerateMesh(const MeshSpec& s) {
    Mesh mesh;
    Builder b(mesh);
    using P = Builder::ProfilePoint;
    const int seg = s.segments;
    // Far finer than any solid of the game (32 around at most), and small enough that a
    // mesh stays a few megabytes: a 256 by 256 sphere has 66 000 vertices.
    Require(s.segments <= MAX_MESH_DETAIL, "\"segments\" must be at most 256");
    // These limits hold whatever the shape, so even a Box with 300 rings is refused.
    Require(s.rings <= MAX_MESH_DETAIL, "\"rings\" must be at most 256");
    Require(s.subdivisions <= MAX_MESH_DETAIL, "\"subdivisions\" must be at most 256");
    switch (s.generator) {
        case MeshShape::Box:
            Require(s.size.x > 0 && s.size.y > 0 && s.size.z > 0, "a box needs a positive size");
            Box(b, s.size);
            break;
        case MeshShape::RoundedBox:
            Require(s.size.x > 0 && s.size.y > 0 && s.size.z > 0, "a rounded box needs a positive size");
            Require(s.cornerRadius >= 0, "the corner radius must not be negative");
            // The default 12 rings give 3 steps per rounded band, hence 8 grid coordinates per
            // axis and 64 vertices per face.
            RoundedBox(mesh, b, s.size, s.cornerRadius, std::max(1, s.rings / 4));
            break;
        case MeshShape::Sphere:
            Require(s.radius > 0 && seg >= 3 && s.rings >= 2,
                    "a sphere needs a positive radius, 3+ segments, 2+ rings");
            b.Revolve(Arc(s.radius, 0.0f, 0.0f, PI, s.rings), seg);
            break;
        case MeshShape::Capsule: {
            Require(s.radius > 0 && seg >= 3 && s.rings >= 2,
                    "a capsule needs a positive radius, 3+ segments, 2+ rings");
            Require(s.height >= 2 * s.radius, "a capsule's height must be at least twice its radius");
            // Half the length of the straight part: height 1.2 and radius 0.3 give 0.3, which puts
            // the poles at 0.6 and -0.6.
            float c = s.height * 0.5f - s.radius;
            int half = std::max(1, s.rings / 2);
            auto strip = Arc(s.radius, c, 0.0f, PI * 0.5f, half);
            auto bottom = Arc(s.radius, -c, PI * 0.5f, PI, half);
            // At exactly twice the radius there is no straight part and both arcs hold the same
            // equator point, so one is removed. Otherwise the step between the two equator points
            // forms the wall.
            if (c <= 0) bottom.erase(bottom.begin());
            strip.insert(strip.end(), bottom.begin(), bottom.end());
            b.Revolve(strip, seg);
            break;
        }
        case MeshShape::Cylinder: {
            Require(s.radius > 0 && s.height > 0 && seg >= 3,
                    "a cylinder needs a positive radius and height, 3+ segments");
            float r = s.radius, h = s.height * 0.5f;
            // Wall and caps are separate bands with their own vertices, so the rims keep a hard
            // edge in the shading.
            b.Revolve({P{r, -h, {1, 0}}, P{r, h, {1, 0}}}, seg);
            b.Revolve({P{0, h, {0, 1}}, P{r, h, {0, 1}}}, seg);
            b.Revolve({P{r, -h, {0, -1}}, P{0, -h, {0, -1}}}, seg);
            break;
        }
        case MeshShape::Cone: {
            Require(s.radius > 0 && s.height > 0 && seg >= 3,
                    "a cone needs a positive radius and height, 3+ segments");
            float r = s.radius, h = s.height * 0.5f;
            // The side runs along (-r, height) in the (radial, up) plane, and (height, r) is
            // perpendicular to it. Radius 0.5 and height 1 give about (0.89, 0.45).
            Vec2 n = glm::normalize(Vec2(s.height, r));
            b.Revolve({P{r, -h, n}, P{0, h, n}}, seg);
            b.Revolve({P{r, -h, {0, -1}}, P{0, -h, {0, -1}}}, seg);
            break;
        }
        case MeshShape::Torus: {
            Require(s.tubeRadius > 0 && s.radius > s.tubeRadius && seg >= 3 && s.rings >= 3,
                    "a torus needs 0 < tubeRadius < radius, 3+ segments and rings");
            std::vector<P> strip;
            for (int i = 0; i <= s.rings; ++i) {
                // The last point repeats the first exactly, closing the tube while giving the
                // texture seam its own row of vertices.
                float a = 2.0f * PI * float(i % s.rings) / float(s.rings);
                strip.push_back({s.radius + s.tubeRadius * std::cos(a),
                                 s.tubeRadius * std::sin(a),
                                 {std::cos(a), std::sin(a)}});
            }
            b.Revolve(strip, seg);
            break;
        }
        case MeshShape::Disc:
            Require(s.radius > 0 && seg >= 3, "a disc needs a positive radius and 3+ segments");
            // Only the upper side gets triangles, so this is an open surface, as are the ring,
            // quad and plane.
            b.Revolve({P{0, 0, {0, 1}}, P{s.radius, 0, {0, 1}}}, seg);
            break;
        case MeshShape::Ring:
            Require(s.innerRadius >= 0 && s.radius > s.innerRadius && seg >= 3,
                    "a ring needs 0 <= innerRadius < radius and 3+ segments");
            // An inner radius of 0 is allowed and gives a full disc; the triangles that collapse
            // at the centre are dropped.
            b.Revolve({P{s.innerRadius, 0, {0, 1}}, P{s.radius, 0, {0, 1}}}, seg);
            break;
        case MeshShape::Quad: {
            Require(s.size.x > 0 && s.size.y > 0, "a quad needs a positive size");
            Vec2 h = Vec2(s.size) * 0.5f;
            Vec3 n(0, 0, -1);
            uint32_t i0 = b.Vertex({-h.x, -h.y, 0}, n, {0, 0}), i1 = b.Vertex({h.x, -h.y, 0}, n, {1, 0}),
                     i2 = b.Vertex({h.x, h.y, 0}, n, {1, 1}), i3 = b.Vertex({-h.x, h.y, 0}, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
            break;
        }
        case MeshShape::Plane: {
            Require(s.size.x > 0 && s.size.z > 0 && s.subdivisions >= 1,
                    "a plane needs a positive size (x, z)");
            int n = s.subdivisions;
            Vec3 up(0, 1, 0);
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    float u = float(i) / float(n), v = float(j) / float(n);
                    b.Vertex({(u - 0.5f) * s.size.x, 0, (v - 0.5f) * s.size.z}, up, {u, v});
                }
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // The grid starts at vertex 0 because the mesh is still empty. With n = 2, the
                    // cell i = 1, j = 0 uses vertices 3, 6, 7 and 4.
                    uint32_t a = uint32_t(i * (n + 1) + j);
                    b.Quad(a, a + uint32_t(n + 1), a + uint32_t(n + 2), a + 1);
                }
            break;
        }
        case MeshShape::HexagonPrism:
            Require(s.radius > 0 && s.height > 0, "a hexagon prism needs a positive radius and height");
            HexagonPrism(b, s.radius, s.height, s.inner);
            break;
        default:
            throw std::invalid_argument("unknown mesh generator");
    }
    mesh.Finish();
    return mesh;
}

namespace {
// The largest gap between an arc of `step` radians and its chord. Radius 0.5 with 24 steps around
// gives 0.5 * (1 - cos 7.5 degrees), about 0.0043.
float Sagitta(float radius, float step) {
    return radius * (1.0f - std::cos(step * 0.5f));
}
// Decides which shapes get coarser levels. RoundedBox counts as false here, so it is always drawn
// at full detail.
bool Rounded(MeshShape g) {
    switch (g) {
        case MeshShape::Sphere:
        case MeshShape::Capsule:
        case MeshShape::Cylinder:
        case MeshShape::Cone:
        case MeshShape::Torus:
        case MeshShape::Disc:
        case MeshShape::Ring:
            return true;
        default:
            return false;
    }
}
}  // namespace

// The lower limits on the counts keep the divisions away from zero even for a spec that was never
// checked. A sphere of radius 0.5 with 24 segments and 12 rings steps 15 degrees both ways, giving
// about 0.0086.
float DetailError(const MeshSpec& s) {
    // Curved both ways, a band's quads are cut by diagonals that sag by both steps' depths.
    const float around = 2.0f * PI / float(std::max(3, s.segments));
    switch (s.generator) {
        case MeshShape::Sphere:
            return Sagitta(s.radius, around) + Sagitta(s.radius, PI / float(std::max(2, s.rings)));
        case MeshShape::Capsule:
            // Each end is a half sphere of rings / 2 bands.
            return Sagitta(s.radius, around) + Sagitta(s.radius, PI * 0.5f / float(std::max(1, s.rings / 2)));
        // These are straight along their profile, so only the steps around the axis add error.
        case MeshShape::Cylinder:
        case MeshShape::Cone:
        case MeshShape::Disc:
        case MeshShape::Ring:
            return Sagitta(s.radius, around);
        case MeshShape::Torus:
            // The outermost circle is the largest one around the axis, so its sag is the worst of
            // them.
            return Sagitta(s.radius + s.tubeRadius, around) +
                   Sagitta(s.tubeRadius, 2.0f * PI / float(std::max(3, s.rings)));
        default:
            return 0.0f;
    }
}

std::shared_ptr<Mesh> GenerateMeshWithDetail(const MeshSpec& desc) {
    // Mesh declares a copy constructor and so has no move constructor; the geometry is copied here
    // and the shared mesh gets its own id.
    auto mesh = std::make_shared<Mesh>(GenerateMesh(desc));
    if (!Rounded(desc.generator)) return mesh;
    std::vector<Mesh::Coarser> levels;
    int lastSegments = desc.segments, lastRings = desc.rings;
    // From 24 segments and 12 rings the levels are 18 and 9, 12 and 6, 9 and 4, 6 and 3. Going
    // from fine to coarse gives the order Mesh::ForScreen needs.
    for (int eighths : {6, 4, 3, 2}) {
        MeshSpec c = desc;
        c.segments = std::max(6, desc.segments * eighths / 8);
        c.rings = std::max(3, desc.rings * eighths / 8);
        // Small counts soon reach the minimums. 8 segments and 4 rings give one level of 6 and 3,
        // and the later rounds are skipped as they would only repeat it.
        if (c.segments >= lastSegments && c.rings >= lastRings) continue;
        // The minimum can exceed what the mesh started with: 4 segments would become 6, so the
        // count is held at the previous level's.
        c.segments = std::min(c.segments, lastSegments);
        c.rings = std::min(c.rings, lastRings);
        lastSegments = c.segments;
        lastRings = c.rings;
        levels.push_back({std::make_shared<const Mesh>(GenerateMesh(c)), DetailError(c)});
    }
    mesh->SetCoarser(DetailError(desc), std::move(levels));
    return mesh;
}

std::shared_ptr<Mesh> ResourceKind<Mesh>::Load(Resources& r, const std::string&,
                                               const std::filesystem::path& file) {
    JsonDocument doc(r, file, "a mesh must be a JSON object with a \"generator\"");
    LoadContext& ctx = doc.ctx;
    JsonView j = doc.root;
    if (!j.Get("generator").Valid()) ctx.Fail("a mesh needs a \"generator\"");
    MeshSpec desc;
    ReadRecord(desc, j, ctx, "mesh");
    // Only size and limit errors are caught here; exceptions of other types pass through to the
    // caller.
    try {
        return GenerateMeshWithDetail(desc);
    } catch (const std::invalid_argument& e) {
        ctx.Fail(e.what());
    }
}

}  // namespace engine
