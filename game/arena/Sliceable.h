#pragma once
// An arena prop that blades cut apart. A cut asked for by a Slicer waits a frame, then
// cuts along the plane through the blade's line and its motion; the two pieces (copies
// of this object with their part of the mesh, the inside material on the cut face and a
// hull collider) are kicked apart along the blade's right axis, spin, fall, and shrink
// away 4.5 to 6.5 seconds later. Pieces are cut again up to `maxSliceCount`
// generations, while their volume is above `minSliceVolume`.
//
// One cut at a time: a request is accepted with a new id, `delayBetweenSlices` after the
// last accepted one, and no cut of the object being computed; or when the previous cut
// could not be made (`isNextSliceForced`), which lets the next request through once.
#include "engine/core/Component.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/slicing/SliceableObject.h"

namespace engine {
class Mesh;
}

namespace game {

class Slicer;

class Sliceable final : public engine::SliceableObject {
public:
    float delayBetweenSlices = 0.5f;  // seconds between two accepted cuts
    int maxSliceCount = 3;            // cut generations allowed
    float minSliceVolume = 0.2f;      // pieces this small or smaller are not cut again
    int sliceId = 0;                  // id of the last accepted cut
    float lastSliceTime = 0.0f;       // game time of the last accepted cut (or of the start)
    engine::Quat sliceQuaternion{0.0f, 0.0f, 0.0f, 0.0f};  // the slicer's rotation at the last cut
    bool isNextSliceForced = false;
    float volume = -1.0f;  // of the mesh collider's mesh; -1 until measured
    int sliceCount = 0;    // generation: 0 uncut, n for a piece of the n-th cut
    // The colour of the inside, drawn on the cut faces (none: the body's material).
    engine::Res<engine::Material> insideMaterial;

    static constexpr float KICK_MIN = 1.5f, KICK_MAX = 3.5f;
    static constexpr float LIFT_MIN = 0.4f, LIFT_MAX = 0.8f;
    static constexpr float SPIN_MIN = 0.3f, SPIN_MAX = 0.6f;
    static constexpr float TWIST_MIN = 0.8f, TWIST_MAX = 1.2f;
    static constexpr float LIFETIME_MIN = 4.5f, LIFETIME_MAX = 6.5f;
    static constexpr float SHRINK_TIME = 0.3f;

    void Start() override;

    // A cut by `slicer`, if this object may still be cut.
    void GetSlicedBy(Slicer& slicer);
    // The cut request with an id: accepted or ignored (see above).
    using engine::SliceableObject::Slice;
    void Slice(const engine::SlicePlane& plane, int requestId, engine::SliceCallback callBack);
    engine::SliceData PrepareData(const engine::SlicePlane& plane) override;
    void OnSliceFinished(const engine::SliceResult& result) override;

    // The volume a closed mesh encloses, in its own units (either winding).
    static float VolumeOfMesh(const engine::Mesh& mesh);
    static float SignedVolumeOfTriangle(engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3);

    static void Reflect(engine::Fields<Sliceable>& f) {
        f.Add("delayBetweenSlices", &Sliceable::delayBetweenSlices)
            .Add("maxSliceCount", &Sliceable::maxSliceCount)
            .Add("minSliceVolume", &Sliceable::minSliceVolume)
            .Add("sliceId", &Sliceable::sliceId)
            .Add("lastSliceTime", &Sliceable::lastSliceTime)
            .Add("isNextSliceForced", &Sliceable::isNextSliceForced)
            .Add("volume", &Sliceable::volume)
            .Add("sliceCount", &Sliceable::sliceCount)
            .Add("insideMaterial", &Sliceable::insideMaterial);
    }

private:
    // What the pieces of a cut inherit, kept before anything waits.
    struct Lineage {
        int sliceCount;
        int sliceId;
        engine::Quat rotation;
    };
    engine::Routine CutRoutine(engine::Ref<Slicer> slicer);
    engine::Routine ScatterRoutine(engine::Ref<engine::SceneObject> a, engine::Ref<engine::SceneObject> b,
                                   Lineage lineage);
    void ProcessPiece(engine::SceneObject& piece);
};

}  // namespace game
