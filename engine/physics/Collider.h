#pragma once
// A collision shape on a scene object. With a Rigidbody on its object or an ancestor
// (the nearest one) it is part of that body; without one it is static. The shape
// follows the node's world scale. A trigger reports overlaps (OnTriggerEnter/Stay/
// Exit) instead of colliding. Disabling the collider, or deactivating or destroying
// its object, takes it out of the world and ends its contacts with an exit callback.
// Which body a collider belongs to is settled when it (or a body above it) is enabled;
// re-parented under another body, it moves over when next enabled.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/detail/Owned.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderRuntime;
class BodyBuilder;
class BodyRegistry;
class BodySync;
class ContactTracker;
class IgnoreSet;
class WorldQueries;
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    // Centre of the shape in the node's local space (scaled with the node).
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Surface: friction 0…1 (default 0.6) and bounciness 0…1 (default 0). Two surfaces
    // in contact use the average of their values. A body uses its first collider's.
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The body this collider is part of, or nullptr while static or out of the world.
    Rigidbody* AttachedRigidbody() const;
    bool InWorld() const;

    // The collider's world record is made when it wakes, so that one disabled until
    // needed (a ragdoll's part) joins the world later without allocating.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Collider>& f);

protected:
    // The shape at the given world scale, without the centre offset.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const = 0;
    // Call after a shape parameter changed.
    void ShapeChanged();

    Vec3 center_{0.0f};
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

private:
    friend class PhysicsWorld;
    friend class detail::BodyBuilder;
    friend class detail::BodyRegistry;
    friend class detail::BodySync;
    friend class detail::ContactTracker;
    friend class detail::IgnoreSet;
    friend class detail::WorldQueries;
    PhysicsWorld* world_ = nullptr;
    detail::Owned<detail::ColliderRuntime> rt_;
};

}  // namespace engine
