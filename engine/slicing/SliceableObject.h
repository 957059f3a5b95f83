#pragma once
// Objects that can be cut along a plane.
//
// A cut is asked for on the main thread (SliceableObject::Slice). The object says
// what to cut (PrepareData): a copy of its mesh and its place are taken at once, the
// object carries a SliceInProgress marker, and the cut itself runs on the slicing
// worker (SliceSystem). At the start of the next frame, before the fixed steps, the
// result is applied on the main thread: the object is replaced by its two pieces
// (copies of it, with the piece's mesh, a MeshCollider on that mesh and the inside
// material on the cut faces), the marker goes, and OnSliceFinished and the request's
// callback run. When the worker has not finished by then, the main thread waits for
// it, so what happens, and when, never depends on the worker's speed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/slicing/MeshSlicer.h"

namespace engine {

class Collider;
class MeshRenderer;
namespace detail {
struct SliceJob;
}

// What a cut gave: whether the object was cut, and the pieces on the negative and the
// positive side of the plane (none when not cut).
struct SliceResult {
    bool cut = false;
    Ref<SceneObject> negative, positive;
};
using SliceCallback = std::function<void(const SliceResult&)>;

// Kept on an object while a cut of it is being computed.
class SliceInProgress final : public Component {};

// Cuts a static (not skinned) object: its own MeshRenderer's mesh. Built on the main
// thread from the object, the plane (world space) and the object's colliders, which
// the pieces trade for a hull of their own mesh.
class StaticComponentManager {
public:
    StaticComponentManager(SceneObject& object, const SlicePlane& worldPlane, std::vector<Collider*> colliders);

    // Whether there is a mesh to cut at all.
    bool CanCut() const { return mesh_ != nullptr; }
    // The cut faces' material; without one they draw with the body's last material.
    Res<Material> capMaterial;

    // For the worker: the mesh and the plane in the mesh's space.
    std::shared_ptr<const Mesh> SourceMesh() const { return mesh_; }
    SlicePlane LocalPlane() const { return localPlane_; }
    CapPlacement Caps() const { return capMaterial ? CapPlacement::OwnSubMesh : CapPlacement::LastSubMesh; }

    // Main thread: replaces the object with its pieces (or leaves it when not cut).
    SliceResult Apply(detail::SliceJob& job);

private:
    SceneObject& MakePiece(Mesh&& mesh, const std::vector<Vec3>& hull, const char* suffix);
    Ref<SceneObject> object_;
    std::shared_ptr<const Mesh> mesh_;
    SlicePlane localPlane_;
    std::vector<Ref<Collider>> colliders_;
};

// What to cut and how: the plane and the manager that knows the object's parts.
struct SliceData {
    SlicePlane plane;
    std::unique_ptr<StaticComponentManager> manager;
};

// The base of components whose objects can be cut.
class SliceableObject : public Component {
public:
    // The base cut: asks PrepareData, starts the cut and marks the object in progress.
    // The result comes through OnSliceFinished, then `callback` (either may be empty),
    // at the start of the next frame. A plane that is not valid, or data with nothing to
    // cut, reports "not cut" the same way.
    void Slice(const SlicePlane& worldPlane, SliceCallback callback);
    // Whether a cut of this object is being computed.
    bool SliceInProgress() const;

    virtual SliceData PrepareData(const SlicePlane& plane);
    virtual void OnSliceFinished(const SliceResult&) {}
};

}  // namespace engine
