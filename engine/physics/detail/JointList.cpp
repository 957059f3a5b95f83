/*
 * Keeps a record for each joint beside Bullet's own constraint list, so both lists must change
 * together. Joints are held by pointer and none is deleted here.
 */
#include "engine/physics/detail/JointList.h"

#include <algorithm>

#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

void JointList::Add(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b, Ragdoll& owner) {
    world_.addConstraint(&joint, true);
    joints_.push_back({&joint, &a, &b, &owner});
    a.WakeUp();
    b.WakeUp();
}

void JointList::Remove(btTypedConstraint& joint) {
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].joint != &joint) continue;
        world_.removeConstraint(&joint);
        joints_.erase(joints_.begin() + ptrdiff_t(i));
        return;
    }
}

// Walks backwards, so erasing leaves the unvisited indices valid. The record is copied and erased
// first, so JointLost finds the joint already gone; the second bounds check covers a list that
// shrank during that call.
void JointList::RemoveOf(const Rigidbody& b) {
    for (size_t i = joints_.size(); i-- > 0;) {
        if (i >= joints_.size()) continue;
        Joint j = joints_[i];
        if (j.a != &b && j.b != &b) continue;
        world_.removeConstraint(j.joint);
        joints_.erase(joints_.begin() + ptrdiff_t(i));
        j.owner->JointLost(j.joint);
    }
}

void JointList::RemoveAll() {
    for (const Joint& j : joints_) world_.removeConstraint(j.joint);
    joints_.clear();
}

void JointList::Reserve(size_t add, size_t drop) {
    // `drop` is capped at the old room, so the unsigned sum can't wrap: room 3, add 4, drop 5
    // gives 4.
    room_ = room_ + add - std::min(drop, room_);
    joints_.reserve(room_);
}

}  // namespace engine::detail
