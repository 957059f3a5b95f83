#pragma once
// Where colliders and bodies are for their nodes, and the tolerances by which the world
// tells a moved or rescaled collider from one that stayed. Only the physics sources see
// this (it needs Bullet's headers).
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

inline Vec3 AbsScale(const SceneNode& n) {
    return glm::abs(n.LossyScale());
}

inline bool SameScale(Vec3 a, Vec3 b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f)));
}

inline bool SameTransform(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-7f;
}

// The collider's shape pose in the world: the node's pose with the scaled centre.
inline btTransform ColliderPose(const SceneNode& n, Vec3 center, Vec3 scale) {
    Quat r = n.Rotation();
    return ToBt(n.Position() + r * (center * scale), r);
}

inline btTransform NodePose(const SceneNode& n) {
    return ToBt(n.Position(), n.Rotation());
}

// Where a body is for its node, and the other way round: the body sits at its centre
// of mass.
inline btTransform BodyPose(const BodyRuntime& rt, const SceneNode& n) {
    return NodePose(n) * btTransform(btQuaternion::getIdentity(), ToBt(rt.centerOfMass));
}
inline btTransform NodePoseOf(const BodyRuntime& rt, const btTransform& body) {
    return body * btTransform(btQuaternion::getIdentity(), -ToBt(rt.centerOfMass));
}

}  // namespace engine::detail
