#include "engine/slicing/SliceableObject.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicing/SliceSystem.h"
#include "engine/slicing/detail/SliceWorker.h"

namespace engine {

StaticComponentManager::StaticComponentManager(SceneObject& object, const SlicePlane& worldPlane,
                                               std::vector<Collider*> colliders)
    : object_(&object) {
    if (const MeshRenderer* r = object.GetComponent<MeshRenderer>(); r && r->mesh) mesh_ = r->mesh.Shared();
    localPlane_ = worldPlane.Transformed(glm::inverse(object.Node().LocalToWorld()));
    colliders_.reserve(colliders.size());
    for (Collider* c : colliders) colliders_.emplace_back(c);
}

SceneObject& StaticComponentManager::MakePiece(Mesh&& mesh, const std::vector<Vec3>& hull, const char* suffix) {
    SceneObject& original = *object_;
    SceneObject& piece = original.OwnerScene().Clone(original, original.Parent());
    piece.SetName(original.Name() + suffix);
    const int bodyRanges = mesh_->SubMeshCount();
    auto shared = std::make_shared<const Mesh>(std::move(mesh));
    if (MeshRenderer* r = piece.GetComponent<MeshRenderer>()) {
        r->SetMesh(shared);
        if (capMaterial) {
            // The cut faces' sub-mesh follows the body's; extra materials (drawn over the
            // last sub-mesh) move up behind it.
            const int count = r->MaterialCount();
            if (count <= bodyRanges) {
                r->SetSharedMaterial(capMaterial, bodyRanges);
            } else {
                std::vector<Res<Material>> list;
                for (int i = 0; i < count; ++i) list.push_back(r->SharedMaterialResource(i));
                list.insert(list.begin() + bodyRanges, capMaterial);
                for (int i = 0; i < int(list.size()); ++i) r->SetSharedMaterial(list[size_t(i)], i);
            }
        }
    }
    // The copies of the object's colliders go (out of the world at once, so that they
    // never push the pieces apart) and the piece's own hull takes their place.
    for (Collider* c : piece.GetComponentsInChildren<Collider>(true)) {
        c->SetEnabled(false);
        piece.OwnerScene().Destroy(*c);
    }
    auto collider = std::make_unique<MeshCollider>();
    collider->SetSharedMesh(shared, hull);
    piece.AddComponent(std::move(collider), nullptr);
    return piece;
}

SliceResult StaticComponentManager::Apply(detail::SliceJob& job) {
    SliceResult result;
    if (!object_ || !mesh_ || !job.cut.cut) return result;
    SceneObject& original = *object_;
    // The object goes with the cut: its colliders leave the world now, so that their
    // copies on the pieces never enter it.
    for (const Ref<Collider>& c : colliders_)
        if (c) c->SetEnabled(false);
    result.negative = &MakePiece(std::move(job.cut.negative), job.negativeHull, "");
    result.positive = &MakePiece(std::move(job.cut.positive), job.positiveHull, "");
    original.OwnerScene().Destroy(original);
    result.cut = true;
    return result;
}

// ---- SliceableObject -----------------------------------------------------------------

void SliceableObject::Slice(const SlicePlane& worldPlane, SliceCallback callback) {
    Scene().Service<SliceSystem>().Submit(*this, PrepareData(worldPlane), std::move(callback));
}

bool SliceableObject::SliceInProgress() const {
    return GetComponent<engine::SliceInProgress>() != nullptr;
}

SliceData SliceableObject::PrepareData(const SlicePlane& plane) {
    SliceData data;
    data.plane = plane;
    data.manager = std::make_unique<StaticComponentManager>(Object(), plane,
                                                            Object().GetComponentsInChildren<Collider>(true));
    return data;
}

}  // namespace engine
