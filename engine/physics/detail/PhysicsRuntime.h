#pragma once
// Physics state the components keep while in a world. Only the physics sources see
// Bullet's headers.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneNode;
}  // namespace engine

namespace engine::detail {

inline btVector3 ToBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet collision object stands for (its user index; the user pointer is the
// component).
enum class ObjectKind : int { None = 0, Body = 1, Static = 2, Trigger = 3 };

struct BodyRuntime {
    const SceneNode* node = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<Collider*> solids;    // the body's shape, compound children in this order
    std::vector<Collider*> triggers;  // each with its own object that follows the body
    uint64_t nodeVersion = 0;
    Vec3 preStepVelocity{0.0f};
    Vec3 centerOfMass{0.0f};  // from the node's origin, in the node's frame
    int depth = 0;
    bool registered = false;
    bool inWorld = false;
    bool queued = false;     // waits in the world's rebuild list
    bool writeBack = false;  // the node moved although the body drives it
    bool usesCompound = false;
};

struct ColliderRuntime {
    const SceneNode* node = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // a static collider, or a trigger on a body
    Rigidbody* body = nullptr;
    uint64_t id = 0;
    Vec3 builtScale{0.0f};
    uint64_t nodeVersion = 0;
    btTransform offset = btTransform::getIdentity();  // relative to the body
    bool registered = false;
    bool inWorld = false;
    bool queued = false;
    uint32_t queryStamp = 0;
};

}  // namespace engine::detail
