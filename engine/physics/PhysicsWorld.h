#pragma once
// The scene's physics world (Bullet). One step per fixed step of 0.02 s, after every
// FixedUpdate: pending changes and moved nodes are taken in, drag and locks applied,
// the world stepped, dynamic bodies place their nodes, and then the trigger callbacks
// and the contact callbacks (enter, stay, exit) are sent to the components on both
// objects of each pair (and on the body's object when the collider sits below it).
//
// Contacts need a non-kinematic body on one side, triggers a body (of any kind) on one
// side. Stay repeats every step while the pair touches, sleeping or not. Callbacks may
// create, move, disable and destroy anything; a collider taken out of the world sends
// its exits at once.
//
// Two colliders set to ignore each other never meet: no contacts, no pushes, no
// callbacks between them.
//
// Queries see every move made so far in the frame.
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/detail/BodyBuilder.h"
#include "engine/physics/detail/BodyRegistry.h"
#include "engine/physics/detail/BodySync.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/IgnoreSet.h"
#include "engine/physics/detail/JointList.h"
#include "engine/physics/detail/WorldQueries.h"

class btDiscreteDynamicsWorld;
class btTypedConstraint;

namespace engine {

class Collider;
class Rigidbody;
class Ragdoll;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // unit, world space, facing the ray
    float distance = 0.0f;  // from the ray's origin, world units
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, nullptr for a static collider
};

class PhysicsWorld final : public SceneService {
public:
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);

    // Every collider the ray meets within maxDistance, one hit per collider, in no
    // promised order. A collider that holds the origin is not hit. `direction` need
    // not be unit length; a zero direction hits nothing.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = INFINITE_DISTANCE,
                                       bool hitTriggers = true);
    // The same into `out` (cleared first), without allocating once it has grown.
    size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                      bool hitTriggers = true);
    // Every enabled collider touching or inside the ball, triggers included, each once.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius);
    size_t OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out);

    // From now on `a` and `b` (colliders of this world's scene) never collide, touch
    // or trigger each other; `ignore` false lets them meet again. Either may be out of
    // the world yet: the ignore holds through enabling, disabling and rebuilds of their
    // bodies, and ends when either collider is destroyed. Bullet sees a body's
    // colliders as one shape: a collider that is part of a body ignores `b` with the
    // whole body, its other colliders included.
    void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;

    // Takes in pending changes and moved nodes now (queries and steps do this).
    void SyncTransforms();
    // One step of `dt` seconds with its callbacks (the scene calls it each fixed step).
    void Step(float dt);
    void RunPhase(FramePhase phase, float dt) override;

    // Bookkeeping, for tools and tests.
    size_t CollisionObjectCount() const;
    size_t ConstraintCount() const;
    size_t TouchingPairCount() const;
    size_t IgnoredPairCount() const { return ignores_.Count(); }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Ragdoll;

    // Components join and leave (OnEnable / OnDisable).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderDestroyed(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void ColliderChanged(Collider& c);             // shape or trigger flag
    void BodyChanged(Rigidbody& b, bool rebuild);  // mass, kinematic, gravity, locks
    void AddJoint(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b, Ragdoll& owner);
    void RemoveJoint(btTypedConstraint& joint);
    // A ragdoll that may add `add` joints wakes (or one that held `drop` goes): the joint
    // list keeps room for all of them, so going limp does not grow it.
    void ReserveJoints(size_t add, size_t drop = 0);
    // The node of `b` was just written by its owner; do not treat it as moved.
    void NodeWritten(Rigidbody& b);

    // The step's stage before Bullet's: each body's velocity is recorded, then drag and
    // the axis locks act on the awake dynamic ones.
    void DampVelocities(float dt);

    Scene& scene_;
    // The pairs that never meet; before Bullet's parts, whose dispatcher asks it.
    detail::IgnoreSet ignores_;
    std::unique_ptr<struct PhysicsWorldBullet> bullet_;
    btDiscreteDynamicsWorld* world_ = nullptr;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    detail::ContactTracker contacts_;  // which colliders touch, and their callbacks
    detail::JointList joints_;
    detail::BodyBuilder builder_;   // Bullet's objects made from the components
    detail::BodyRegistry bodies_;   // what is in the world, and what waits to be built
    detail::BodySync sync_;         // poses between nodes and bodies
    detail::WorldQueries queries_;  // rays and balls
};

}  // namespace engine
