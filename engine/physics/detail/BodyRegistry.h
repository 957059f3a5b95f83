#pragma once
// Which bodies and colliders are in the world, and which collider is part of which body.
// Components join and leave as they are enabled and disabled; a collider belongs to the
// nearest body on its object or above it, or is static without one. What changed waits
// in a queue until the next query or step builds it (`Flush`), so a burst of changes in
// one frame builds each body once. Bodies are kept parents first.
#include <cstddef>
#include <cstdint>
#include <vector>

class btDiscreteDynamicsWorld;

namespace engine {
class Collider;
class PhysicsWorld;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class BodyBuilder;
class ContactTracker;
class IgnoreSet;
class JointList;

class BodyRegistry {
public:
    BodyRegistry(PhysicsWorld& owner, btDiscreteDynamicsWorld& world, BodyBuilder& builder, JointList& joints,
                 IgnoreSet& ignores, ContactTracker& contacts);
    BodyRegistry(const BodyRegistry&) = delete;
    BodyRegistry& operator=(const BodyRegistry&) = delete;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);  // shape or trigger flag
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void BodyChanged(Rigidbody& b, bool rebuild);  // mass, kinematic, gravity, locks

    // Builds what waits in the queue, then sorts the bodies parents first if one joined.
    void Flush();
    bool HasPending() const { return !dirtyBodies_.empty() || !dirtyColliders_.empty(); }
    // Builds a static collider again (it moved to another scale), keeping its place in
    // the list of statics.
    void PlaceStatic(Collider& c);
    // The node of `b` was just written by its owner; do not treat it as moved.
    static void NodeWritten(Rigidbody& b);

    const std::vector<Rigidbody*>& Bodies() const { return bodies_; }  // parents before children
    const std::vector<Collider*>& Statics() const { return statics_; }
    bool Empty() const { return bodies_.empty() && colliders_.empty(); }

private:
    Rigidbody* FindBodyFor(const Collider& c, const Rigidbody* skip) const;
    void Attach(Collider& c, Rigidbody* skip);
    void Detach(Collider& c);

    PhysicsWorld& owner_;
    btDiscreteDynamicsWorld& world_;
    BodyBuilder& builder_;
    JointList& joints_;
    IgnoreSet& ignores_;
    ContactTracker& contacts_;

    std::vector<Rigidbody*> bodies_;    // parents before children
    std::vector<Collider*> colliders_;  // every registered collider
    std::vector<Collider*> statics_;    // those in the world without a body
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<Collider*> dirtyColliders_;
    bool bodyOrderDirty_ = false;
    uint64_t nextColliderId_ = 1;
};

}  // namespace engine::detail
