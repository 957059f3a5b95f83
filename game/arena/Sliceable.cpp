/*
 * Carries a cut from the blade's touch to the disappearance of the pieces. GetSlicedBy checks
 * generation and volume, CutRoutine builds the plane a frame later, and Slice decides whether the
 * request is accepted before passing it to the engine's base class. OnSliceFinished then hands
 * generation, id and blade rotation to the pieces and starts ScatterRoutine on one of them, which
 * throws them apart and leaves ProcessPiece to shrink and destroy each.
 */
#include "game/arena/Sliceable.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/tween/TweenManager.h"
#include "game/arena/Slicer.h"

namespace game {

namespace {
// Game times are sums of frame steps: compare them with a little slack, so that a
// delay of exactly half a second is met on the frame it ends.
constexpr double TIME_SLACK = 1e-4;
}  // namespace

// Counts the delay from the start: with the default 0.5 s, an object started at 10.0 refuses
// unforced cuts until about 10.5.
void Sliceable::Start() {
    lastSliceTime = float(Time().time);
}

void Sliceable::GetSlicedBy(Slicer& slicer) {
    // With the default limit of 3, generations 0 to 2 may be cut and generation 3 may not. The
    // exact comparison with -1 works because VolumeOfMesh returns an absolute value, so a measured
    // volume can't be mistaken for the marker.
    if (sliceCount < maxSliceCount && (volume == -1.0f || volume > minSliceVolume))
        StartRoutine(CutRoutine(engine::Ref<Slicer>(&slicer)));
}

engine::Routine Sliceable::CutRoutine(engine::Ref<Slicer> slicer) {
    co_await engine::NextFrame{};
    // The blade may have been destroyed during the wait, which is why it is held by a Ref and
    // tested before its pose is read.
    if (!slicer) co_return;
    const engine::Vec3 o = slicer->GetOrigin();
    const engine::Vec3 d = slicer->GetDirection();
    const engine::Vec3 x = Node().Position();
    const float dd = glm::dot(d, d);
    // The point of the blade's line nearest to this object. For o = (0,0,0), d = (0,1,0) and x =
    // (2,3,0) the factor is 3 and p is (0,3,0). A direction of zero length falls back to the
    // origin instead of dividing by zero.
    const engine::Vec3 p = dd < std::numeric_limits<float>::min() ? o : o + d * (glm::dot(x - o, d) / dd);
    // Perpendicular to both the motion and the blade, so the plane contains both: motion (1,0,0)
    // with blade (0,1,0) gives (0,0,1). If the blade stood still or moved along its own line, the
    // product has no length and the normal stays zero rather than becoming NaN.
    engine::Vec3 n = glm::cross(slicer->GetMoveDirection(), d);
    const float len = glm::length(n);
    n = len > 1e-5f ? n / len : engine::Vec3(0.0f);
    sliceQuaternion = slicer->Node().Rotation();
    const int id = slicer->GetNextSliceId();
    Slice(engine::SlicePlane::Through(p, n), id, nullptr);
}

void Sliceable::Slice(const engine::SlicePlane& plane, int requestId, engine::SliceCallback callBack) {
    const double now = Time().time;
    // After a cut at 2.0 with a delay of 0.5, a request at 2.49995 passes, because the slack lifts
    // it to 2.50005.
    const bool due = requestId != sliceId && now + TIME_SLACK >= double(lastSliceTime) + delayBetweenSlices &&
                     !SliceInProgress();
    // A forced request skips all three tests, the one for a repeated id included.
    if (!due && !isNextSliceForced) return;
    // A forced request is used up by being accepted: requests arriving while its cut is
    // computed meet the usual tests.
    isNextSliceForced = false;
    lastSliceTime = float(now);
    sliceId = requestId;
    engine::SliceableObject::Slice(plane, std::move(callBack));
}

engine::SliceData Sliceable::PrepareData(const engine::SlicePlane& plane) {
    engine::SliceData data = engine::SliceableObject::PrepareData(plane);
    // Set after the base class has prepared its data, so that this material is the one that stays.
    data.manager->capMaterial = insideMaterial;
    return data;
}

void Sliceable::OnSliceFinished(const engine::SliceResult& result) {
    if (!result.cut) {
        // The refused cut has already stored its time and id, so without this flag the next
        // request would have to wait out the delay.
        isNextSliceForced = true;
        return;
    }
    isNextSliceForced = false;
    // This object is gone with the cut: what the pieces inherit is handed over now, and
    // the scatter runs on a piece, which outlives this object.
    const Lineage lineage{sliceCount, sliceId, sliceQuaternion};
    for (const engine::Ref<engine::SceneObject>& piece : {result.negative, result.positive}) {
        Sliceable* s = piece ? piece->GetComponent<Sliceable>() : nullptr;
        if (!s) continue;
        // ScatterRoutine writes these values again a frame later. Setting them here as well means
        // a blade that reaches a piece in between already meets the right generation and volume.
        s->sliceCount = lineage.sliceCount + 1;
        s->sliceId = lineage.sliceId;
        s->sliceQuaternion = lineage.rotation;
        s->lastSliceTime = float(Time().time);
        s->isNextSliceForced = false;
        if (auto* c = piece->GetComponent<engine::MeshCollider>(); c && c->SharedMesh())
            s->volume = VolumeOfMesh(*c->SharedMesh());
    }
    Sliceable* host = result.negative ? result.negative->GetComponent<Sliceable>() : nullptr;
    if (!host) throw std::runtime_error("Sliceable: the cut piece carries no Sliceable");
    host->StartRoutine(host->ScatterRoutine(result.negative, result.positive, lineage));
}

engine::Routine Sliceable::ScatterRoutine(engine::Ref<engine::SceneObject> a, engine::Ref<engine::SceneObject> b,
                                          Lineage lineage) {
    co_await engine::NextFrame{};
    // A piece gone meanwhile is skipped; the other still flies and still goes.
    engine::Rigidbody* bodies[2] = {nullptr, nullptr};
    int k = 0;
    // Slot 0 belongs to `a` and slot 1 to `b`; a missing piece leaves its slot null, so the other
    // one still gets its own kick.
    for (engine::SceneObject* piece : {a.Get(), b.Get()}) {
        if (!piece) {
            ++k;
            continue;
        }
        piece->SetTag("Untagged");
        engine::Rigidbody* body = piece->GetComponent<engine::Rigidbody>();
        if (!body) body = &piece->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(true);
        body->SetConstraints(engine::Freeze::None);
        bodies[k++] = body;
    }
    const engine::Quat q = lineage.rotation;
    const engine::Vec3 r = q * engine::Vec3(1, 0, 0), u = q * engine::Vec3(0, 1, 0), f = q * engine::Vec3(0, 0, 1);
    // These values are drawn even if a piece is gone, so the count taken here from the scene's
    // generator doesn't depend on it.
    engine::RandomGenerator& rng = Scene().Random();
    const float a1 = rng.Range(KICK_MIN, KICK_MAX), a2 = rng.Range(KICK_MIN, KICK_MAX);
    const float b1 = rng.Range(LIFT_MIN, LIFT_MAX), b2 = rng.Range(LIFT_MIN, LIFT_MAX);
    const float c1 = rng.Range(LIFT_MIN, LIFT_MAX), c2 = rng.Range(LIFT_MIN, LIFT_MAX);
    const engine::Vec3 kickA = r * a1 + u * b1 + f * c1;
    const engine::Vec3 kickB = u * b2 - r * a2 + f * c2;
    // Both kicks are applied twice, so a draw of 2 for a1 adds 4 along the right axis. The pieces
    // part along that axis with opposite signs and share the direction of the up and forward
    // shares.
    for (int twice = 0; twice < 2; ++twice) {
        if (bodies[0]) bodies[0]->AddForce(kickA, engine::ForceMode::VelocityChange);
        if (bodies[1]) bodies[1]->AddForce(kickB, engine::ForceMode::VelocityChange);
    }
    const float t1 = rng.Range(SPIN_MIN, SPIN_MAX), t2 = rng.Range(SPIN_MIN, SPIN_MAX);
    const float s1 = rng.Range(TWIST_MIN, TWIST_MAX), s2 = rng.Range(TWIST_MIN, TWIST_MAX);
    // Both pieces turn the same way about the right axis and opposite ways about the forward axis.
    if (bodies[0]) bodies[0]->AddTorque(r * t1 - f * s1, engine::ForceMode::VelocityChange);
    if (bodies[1]) bodies[1]->AddTorque(r * t2 + f * s2, engine::ForceMode::VelocityChange);
    for (engine::SceneObject* piece : {a.Get(), b.Get()}) {
        if (!piece) continue;
        Sliceable* s = piece->GetComponent<Sliceable>();
        const engine::MeshCollider* c = piece->GetComponent<engine::MeshCollider>();
        // OnSliceFinished tolerates a piece without a collider mesh; here it is an error, since
        // the volume must be known.
        if (!s || !c || !c->SharedMesh())
            throw std::runtime_error("Sliceable: the piece '" + piece->Name() +
                                     "' has no Sliceable or no mesh collider with its mesh");
        s->sliceCount = lineage.sliceCount + 1;
        s->volume = VolumeOfMesh(*c->SharedMesh());
        s->lastSliceTime = float(Time().time);
        s->sliceId = lineage.sliceId;
        s->ProcessPiece(*piece);
    }
}

void Sliceable::ProcessPiece(engine::SceneObject& piece) {
    auto& tweens = Scene().Tweens();
    // Stops tweens already running on the node so that none competes with the shrinking.
    tweens.Kill(piece.Node());
    const float delay = Scene().Random().Range(LIFETIME_MIN, LIFETIME_MAX);
    engine::Scene* scene = &Scene();
    // The callback captures the scene and a Ref instead of `this`, because the piece and its
    // Sliceable may be cut again and gone before the delay ends.
    tweens.Scale(piece.Node(), 0.0f, SHRINK_TIME).SetDelay(delay).OnComplete([scene, p = engine::Ref(&piece)] {
        if (p) scene->Destroy(*p);
    });
}

// One sixth of p1 · (p2 × p3), the signed volume of the tetrahedron from the mesh origin to the
// triangle. The points (1,0,0), (0,1,0), (0,0,1) give +1/6, and swapping two of them gives -1/6.
float Sliceable::SignedVolumeOfTriangle(engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3) {
    const float v321 = p3.x * p2.y * p1.z;
    const float v231 = p2.x * p3.y * p1.z;
    const float v312 = p3.x * p1.y * p2.z;
    const float v132 = p1.x * p3.y * p2.z;
    const float v213 = p2.x * p1.y * p3.z;
    const float v123 = p1.x * p2.y * p3.z;
    return (1.0f / 6.0f) * (-v321 + v231 + v312 - v132 - v213 + v123);
}

// The signs cancel whatever lies outside a closed mesh, and the absolute value removes the effect
// of the winding. Vertex positions are used as stored, so the node's scale doesn't count.
float Sliceable::VolumeOfMesh(const engine::Mesh& mesh) {
    float sum = 0.0f;
    const auto& idx = mesh.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        sum += SignedVolumeOfTriangle(mesh.vertices[idx[i]].position, mesh.vertices[idx[i + 1]].position,
                                      mesh.vertices[idx[i + 2]].position);
    return std::abs(sum);
}

}  // namespace game
