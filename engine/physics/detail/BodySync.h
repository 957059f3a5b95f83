#pragma once
// Carries poses between the scene's nodes and the world's bodies. Before a query or a
// step, moved nodes move their bodies and statics (a dynamic body is teleported and keeps
// its velocity, a kinematic one sweeps there in the step; a collider rescaled or moved
// against its body rebuilds it). After a step, each dynamic body that moved places its
// node, parents first, and its triggers follow it.
class btDiscreteDynamicsWorld;
class btTransform;

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class BodyBuilder;
class BodyRegistry;
class ContactTracker;

class BodySync {
public:
    BodySync(btDiscreteDynamicsWorld& world, BodyRegistry& bodies, BodyBuilder& builder,
             ContactTracker& contacts)
        : world_(world), bodies_(bodies), builder_(builder), contacts_(contacts) {}
    BodySync(const BodySync&) = delete;
    BodySync& operator=(const BodySync&) = delete;

    // Builds what waits, then takes in the nodes that moved since they were last seen.
    void SyncTransforms();
    // The step's poses reach the nodes.
    void WriteBack();

private:
    void SyncBody(Rigidbody& b);
    // Colliders moved against their body take their new offsets (a compound moves its
    // child); false when the body must be built again instead (a collider rescaled, or
    // one moved in a body that is not a compound).
    bool FollowSolids(Rigidbody& b, const btTransform& toBody);
    bool FollowTriggers(Rigidbody& b, const btTransform& toBody);
    // The body (teleported when its node moved) and its triggers where the node is.
    void PlaceBody(Rigidbody& b, const btTransform& pose, bool moved);
    void SyncStatic(Collider& c);

    btDiscreteDynamicsWorld& world_;
    BodyRegistry& bodies_;
    BodyBuilder& builder_;
    ContactTracker& contacts_;
};

}  // namespace engine::detail
