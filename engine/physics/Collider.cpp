/*
 * Holds the settings shared by the collider shapes and passes their life cycle on to the physics
 * world. Awake makes the runtime record, OnEnable and OnDisable join and leave the world, and each
 * setter that changes a value ends in ShapeChanged. The world pointer says whom to notify, while
 * the record's registered flag says whether the collider is in the world.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

Collider::Collider() = default;

// A copy takes the settings, never the world or the Bullet objects.
Collider::Collider(const Collider& other)
    : Component(other),
      center_(other.center_),
      isTrigger_(other.isTrigger_),
      friction_(other.friction_),
      bounciness_(other.bounciness_) {}

Collider::~Collider() {
    // The scene disables every component before freeing it; this is the last guard,
    // and the end of the collider's ignored pairs.
    if (world_) world_->ColliderDestroyed(*this);
}

void Collider::Reflect(Fields<Collider>& f) {
    f.Add("center", &Collider::center_)
        .Add("isTrigger", &Collider::isTrigger_)
        .Add("friction", &Collider::friction_)
        .Add("bounciness", &Collider::bounciness_);
}

void Collider::Awake() {
    if (!rt_) rt_.Emplace();
}

void Collider::OnEnable() {
    Scene().Physics().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

// With a world known, the world decides how to take in the change. Without one, the shape held in
// the record is dropped so that a stale one is not used later.
void Collider::ShapeChanged() {
    if (world_) {
        world_->ColliderChanged(*this);
    } else if (rt_) {
        rt_->shape.reset();
    }
}

void Collider::SetCenter(Vec3 center) {
    // Setting an equal value returns early, which spares the world needless work.
    if (center == center_) return;
    center_ = center;
    ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetFriction(float friction) {
    if (friction == friction_) return;
    friction_ = friction;
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    if (bounciness == bounciness_) return;
    bounciness_ = bounciness;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    return rt_ && rt_->registered ? rt_->body : nullptr;
}

// Asks the record and not world_, because IgnoreCollision also sets world_ on a collider that
// never joined.
bool Collider::InWorld() const {
    return rt_ && rt_->registered;
}

}  // namespace engine
