#pragma once
// Triangle meshes on the CPU side. The GPU copy is made by the graphics device the
// first time a mesh is drawn, and again whenever MarkChanged was called.
//
// Winding: seen from outside, a triangle (a, b, c) has cross(b - a, c - a) along its
// outward normal, so a closed mesh has a positive volume.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class Resources;

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    // The normal averaged over every vertex at this position, so that an outline hull
    // pushed out along it stays closed at hard edges.
    Vec3 outlineNormal{0.0f, 1.0f, 0.0f};
};

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    struct SubMesh {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Index ranges drawn by the renderer's materials in order; empty means one range
    // over every index. A renderer with more materials than ranges draws the last
    // range again with each extra material (an outline over the body, for example).
    std::vector<SubMesh> subMeshes;

    int SubMeshCount() const { return subMeshes.empty() ? 1 : int(subMeshes.size()); }
    SubMesh SubMeshAt(int index) const;

    // Local-space box around every vertex (kept by RecalculateBounds).
    const Bounds& LocalBounds() const { return bounds_; }
    void RecalculateBounds();
    // Recomputes outline normals from the vertex normals (welding equal positions).
    void RecalculateOutlineNormals();
    // Call after editing vertices or indices: bounds, outline normals, GPU copy.
    void Finish();
    // Only the GPU copy (vertices changed in place, bounds kept).
    void MarkChanged() { ++version_; }

    // Signed volume enclosed (positive for a closed mesh wound outward).
    double Volume() const;
    // Every edge (positions welded) is shared by exactly two triangles, once each way.
    bool IsClosed() const;

    // Level of detail: coarser stand-ins drawn where the mesh is small on screen. Each
    // has its geometric error, the farthest its surface strays from the true shape, in
    // the mesh's local units (the mesh's own error is DetailError). A copy of a mesh, or
    // a mesh whose geometry is finished again, has none (they would show the old shape).
    struct Coarser {
        std::shared_ptr<const Mesh> mesh;
        float error = 0.0f;
    };
    void SetCoarser(float ownError, std::vector<Coarser> levels);
    const std::vector<Coarser>& CoarserLevels() const { return coarser_; }
    float DetailError() const { return detailError_; }
    // The coarsest level (this mesh or a stand-in) whose error, at `pixelsPerUnit` of
    // the mesh's local units on screen, stays within `tolerancePixels`.
    const Mesh& ForScreen(float pixelsPerUnit, float tolerancePixels) const;

    // A process-unique id and a version bumped on every change, for GPU caches.
    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

private:
    uint64_t id_;
    uint64_t version_ = 1;
    Bounds bounds_;
    float detailError_ = 0.0f;
    std::vector<Coarser> coarser_;  // finest first
};

// `.mesh.json` resources: a generator and its parameters (see MeshGenerator.h).
template <class T>
struct ResourceKind;
template <>
struct ResourceKind<Mesh> {
    static constexpr const char* suffix = ".mesh.json";
    static std::shared_ptr<Mesh> Load(Resources& r, const std::string& path,
                                      const std::filesystem::path& file);
};

}  // namespace engine
