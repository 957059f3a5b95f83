#pragma once
// Makes the Bullet objects of the components: a body's shape (its one collider's, or a
// compound of all its solid colliders about their common centre), its mass, inertia and
// state, and the objects of its triggers; and the object of a static collider. Each
// build takes the object out of the world first and puts it back built.
#include <cstddef>

#include "engine/core/Math.h"

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btTransform;
class btVector3;

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

struct BodyRuntime;

class BodyBuilder {
public:
    explicit BodyBuilder(btDiscreteDynamicsWorld& world) : world_(world) {}
    BodyBuilder(const BodyBuilder&) = delete;
    BodyBuilder& operator=(const BodyBuilder&) = delete;

    // Builds `b` from its colliders where its node is now, and puts it in the world.
    void Build(Rigidbody& b);
    // The body and the objects of its triggers leave the world.
    void TakeOut(Rigidbody& b);
    // Builds the object of a collider without a body and puts it in the world; false
    // when the collider makes no shape (it stays out).
    bool PlaceStatic(Collider& c);

private:
    // The solids that made a shape, and their volume.
    struct Solids {
        size_t usable = 0;
        float volume = 0;
    };

    // The collider's shape at its node's scale, and its pose in the world as its offset.
    void ShapeInWorld(Collider& c);
    // Shapes the solids, finds the centre of their volumes (the centre of mass) and
    // sets each offset from it.
    Solids CentreSolids(Rigidbody& b);
    // The body's shape: its one solid's own when that sits at the centre, a compound of
    // them all otherwise, or the empty shape.
    btCollisionShape& JoinSolids(BodyRuntime& rt, size_t usable);
    void SetMassAndGravity(Rigidbody& b, btCollisionShape& shape, float volume);
    // Each solid's own inertia turned into the body's frame, plus its distance from the
    // centre (parallel axes); a shape's own for a body of one solid.
    static btVector3 Inertia(const BodyRuntime& rt, const btCollisionShape& shape, float mass, float volume);
    // Pose, damping, sleep thresholds and the surface of its first collider.
    void SetPoseAndSurface(Rigidbody& b, const btTransform& pose);
    // Fast parts (a thrown limb) sweep instead of passing through thin platforms.
    static void SetSweep(btRigidBody& body, const btCollisionShape& shape);
    void Enter(Rigidbody& b, const btCollisionShape& shape);
    void PlaceTriggers(Rigidbody& b, const btTransform& pose);
    void PlaceTrigger(Collider& c);
    static void EnsureShape(Collider& c, Vec3 scale);

    btDiscreteDynamicsWorld& world_;
};

}  // namespace engine::detail
