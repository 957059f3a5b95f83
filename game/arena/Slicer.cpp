/*
 * Remembers the blade's last two positions and passes trigger contacts on to the Sliceable that
 * was touched. That object reads the line, motion and slice id back from here a frame later.
 */
#include "game/arena/Slicer.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/slicing/SliceSystem.h"
#include "game/arena/Sliceable.h"

namespace game {

namespace {
engine::Vec3 NormalizedOrZero(engine::Vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : engine::Vec3(0.0f);
}
}  // namespace

engine::Vec3 Slicer::GetOrigin() const {
    return Node().TransformPoint(origin);
}

engine::Vec3 Slicer::GetDirection() const {
    if (glm::length(direction) <= 1e-5f) return engine::Vec3(0.0f);
    return Node().Rotation() * glm::normalize(direction);
}

engine::Vec3 Slicer::GetMoveDirection() const {
    return NormalizedOrZero(pos - prevPos);
}

int Slicer::GetNextSliceId() {
    curSliceId = Scene().Service<engine::SliceSystem>().NextSliceId();
    return curSliceId;
}

void Slicer::Update() {
    // Must precede the new reading; otherwise both positions would be equal and the motion zero.
    prevPos = pos;
    pos = Node().Position();
}

void Slicer::OnTriggerEnter(engine::Collider& other) {
    // Looking through the parents lets a child's collider stand for the whole prop.
    if (Sliceable* target = other.Object().GetComponentInParent<Sliceable>()) target->GetSlicedBy(*this);
}

}  // namespace game
