/*
 * Holds mesh geometry and derives what depends on it: bounds, welded outline normals, signed
 * volume, closedness and the level to draw. Positions are welded by rounding them to a grid, and
 * both the outline normals and the closedness test rely on that same key. After edits, Finish
 * refreshes the derived data, drops the coarser levels and bumps the version, so SetCoarser has to
 * come after it. Each constructor takes a fresh id, while assignment keeps the target's id and
 * raises its version.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace engine {

namespace {
// Atomic, so meshes built on several threads at once still get different ids.
std::atomic<uint64_t> g_nextMeshId{1};

// Positions closer than this count as the same point (welding for outlines and edges).
struct PositionKey {
    int64_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};
struct PositionKeyHash {
    size_t operator()(const PositionKey& k) const {
        // Unsigned, so that far-out positions wrap instead of overflowing.
        return size_t(uint64_t(k.x) * 73856093u ^ uint64_t(k.y) * 19349663u ^ uint64_t(k.z) * 83492791u);
    }
};
PositionKey KeyOf(Vec3 p) {
    // Grid cells are 0.0001 units wide: 0.50003 and 0.49998 both round to 5000 and weld.
    constexpr double q = 1e4;
    return {int64_t(std::llround(p.x * q)), int64_t(std::llround(p.y * q)), int64_t(std::llround(p.z * q))};
}
}  // namespace

Mesh::Mesh() : id_(g_nextMeshId++) {}
Mesh::Mesh(const Mesh& o)
    : vertices(o.vertices),
      indices(o.indices),
      subMeshes(o.subMeshes),
      id_(g_nextMeshId++),
      bounds_(o.bounds_) {}
Mesh& Mesh::operator=(const Mesh& o) {
    vertices = o.vertices;
    indices = o.indices;
    subMeshes = o.subMeshes;
    bounds_ = o.bounds_;
    detailError_ = 0.0f;
    coarser_.clear();
    ++version_;
    return *this;
}

void Mesh::SetCoarser(float ownError, std::vector<Coarser> levels) {
    detailError_ = ownError;
    coarser_ = std::move(levels);
}

const Mesh& Mesh::ForScreen(float pixelsPerUnit, float tolerancePixels) const {
    const Mesh* best = this;
    for (const Coarser& c : coarser_) {  // errors rise level by level
        // Stopping at the first failure relies on the finest-first order. An error of 0.02 at 100
        // pixels per unit is 2 pixels, too coarse for a tolerance of 1.
        if (!c.mesh || c.error * pixelsPerUnit > tolerancePixels) break;
        best = c.mesh.get();
    }
    return *best;
}

Mesh::SubMesh Mesh::SubMeshAt(int index) const {
    if (subMeshes.empty()) return {0, uint32_t(indices.size())};
    if (index < 0) index = 0;
    if (index >= int(subMeshes.size())) index = int(subMeshes.size()) - 1;
    return subMeshes[size_t(index)];
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 mn = vertices[0].position, mx = mn;
    for (const auto& v : vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateOutlineNormals() {
    std::unordered_map<PositionKey, Vec3, PositionKeyHash> sums;
    sums.reserve(vertices.size());
    for (const auto& v : vertices) {
        // Each distinct normal at a corner counts once, so a cube corner points along the diagonal.
        Vec3& s = sums[KeyOf(v.position)];
        s += v.normal;
    }
    for (auto& v : vertices) {
        Vec3 s = sums[KeyOf(v.position)];
        float len = glm::length(s);
        // Opposite normals at one position can cancel to almost nothing; the vertex's own normal
        // then avoids a division by zero.
        v.outlineNormal = len > 1e-6f ? s / len : v.normal;
    }
}

void Mesh::Finish() {
    RecalculateBounds();
    RecalculateOutlineNormals();
    detailError_ = 0.0f;
    coarser_.clear();
    ++version_;
}

// Sums the signed tetrahedra between the origin and each triangle, each a sixth of dot(a, cross(b,
// c)). On a closed mesh the parts outside cancel, so the origin may lie anywhere.
double Mesh::Volume() const {
    double v = 0.0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::dvec3 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                   c = vertices[indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c));
    }
    return v / 6.0;
}

bool Mesh::IsClosed() const {
    // Directed edge counts between welded positions: a closed, consistently wound
    // surface uses every edge once in each direction (or equally often both ways).
    std::unordered_map<PositionKey, int, PositionKeyHash> ids;
    auto idOf = [&](uint32_t vi) {
        auto [it, added] = ids.emplace(KeyOf(vertices[vi].position), int(ids.size()));
        return it->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int t[3] = {idOf(indices[i]), idOf(indices[i + 1]), idOf(indices[i + 2])};
        for (int e = 0; e < 3; ++e) {
            int a = t[e], b = t[(e + 1) % 3];
            if (a == b) continue;  // degenerate (a pole)
            edges[{a, b}]++;
        }
    }
    // Without this an empty or fully degenerate mesh would pass, as the loop below would find
    // nothing to reject.
    if (edges.empty()) return false;
    for (const auto& [e, n] : edges) {
        auto it = edges.find({e.second, e.first});
        if (it == edges.end() || it->second != n) return false;
    }
    return true;
}

}  // namespace engine
