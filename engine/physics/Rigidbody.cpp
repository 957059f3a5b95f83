/*
 * Keeps a body's settings and passes them to its Bullet body while there is one. Most setters skip
 * a value that changes nothing, store it and tell the physics world through Changed, which asks
 * for a rebuild for mass and kinematic but not for gravity or locks. Velocities live in the Bullet
 * body once it exists and in the component's own fields otherwise, so getters and setters choose
 * by rt_->body. Forces and torques turn into velocity changes at once and go through the same
 * setters, which apply the axis locks. The last part reads those locks from JSON.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {
// Gives 0 for a locked axis and 1 for a free one: PositionX | PositionZ becomes (0, 1, 0).
// Multiplying a velocity by it clears the locked axes, and Bullet takes the same vector as its
// linear factor.
Vec3 LinearMask(Freeze f) {
    return {Any(f & Freeze::PositionX) ? 0.0f : 1.0f, Any(f & Freeze::PositionY) ? 0.0f : 1.0f,
            Any(f & Freeze::PositionZ) ? 0.0f : 1.0f};
}
Vec3 AngularMask(Freeze f) {
    return {Any(f & Freeze::RotationX) ? 0.0f : 1.0f, Any(f & Freeze::RotationY) ? 0.0f : 1.0f,
            Any(f & Freeze::RotationZ) ? 0.0f : 1.0f};
}
}  // namespace

Rigidbody::Rigidbody() = default;
// A copy takes the settings, never the world or the Bullet body.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      drag(other.drag),
      angularDrag(other.angularDrag),
      mass_(other.mass_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      constraints_(other.constraints_),
      velocity_(other.Velocity()),
      angularVelocity_(other.AngularVelocity()) {}

Rigidbody::~Rigidbody() {
    // The scene disables every component before freeing it; this is the last guard.
    if (rt_ && rt_->registered && world_) world_->RemoveBody(*this);
}

void Rigidbody::Reflect(Fields<Rigidbody>& f) {
    f.Add("mass", &Rigidbody::mass_)
        .Add("drag", &Rigidbody::drag)
        .Add("angularDrag", &Rigidbody::angularDrag)
        .Add("useGravity", &Rigidbody::useGravity_)
        .Add("isKinematic", &Rigidbody::isKinematic_)
        .Add("constraints", &Rigidbody::constraints_)
        .Add("velocity", &Rigidbody::velocity_)
        .Add("angularVelocity", &Rigidbody::angularVelocity_);
}

void Rigidbody::OnEnable() {
    Scene().Physics().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::Changed(bool rebuild) {
    if (world_) world_->BodyChanged(*this, rebuild);
}

void Rigidbody::SetMass(float kilograms) {
    // Clamped before the comparison, so setting 0 twice reports only one change. AddForce and
    // AddTorque divide by the mass, so it may not be zero.
    kilograms = std::max(kilograms, 1e-4f);
    if (kilograms == mass_) return;
    mass_ = kilograms;
    Changed(true);
}

void Rigidbody::SetUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    Changed(false);
}

void Rigidbody::SetKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    Changed(true);
}

void Rigidbody::SetConstraints(Freeze constraints) {
    constraints = constraints & Freeze::All;
    if (constraints == constraints_) return;
    // Stored before the velocity setters run below, because they read constraints_ to decide which
    // axes to clear.
    constraints_ = constraints;
    Changed(false);
    // Locked axes lose their velocity at once.
    SetVelocity(Velocity());
    SetAngularVelocity(AngularVelocity());
}

// Pushes the locks and the gravity choice into the Bullet body, and does nothing before there is
// one. A kinematic body stops after the locks, since gravity does not move it.
void Rigidbody::ApplyFactors() {
    if (!rt_ || !rt_->body) return;
    btRigidBody& body = *rt_->body;
    body.setLinearFactor(ToBt(LinearMask(constraints_)));
    body.setAngularFactor(ToBt(AngularMask(constraints_)));
    if (isKinematic_) return;
    if (useGravity_) {
        // Bullet's world writes its own gravity into a body that is added to it unless this flag
        // is set, so the flag and the vector have to change together.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(world_ ? world_->Gravity() : Vec3(0, -9.81f, 0)));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body is not simulated and would hang where it is after its gravity or locks
    // changed.
    body.activate(true);
}

Vec3 Rigidbody::Velocity() const {
    if (rt_ && rt_->body) return FromBt(rt_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    velocity *= LinearMask(constraints_);
    if (rt_ && rt_->body) {
        rt_->body->setLinearVelocity(ToBt(velocity));
        // Only a non-zero velocity wakes the body, so stopping one that sleeps leaves it asleep.
        if (!isKinematic_ && velocity != Vec3(0.0f)) rt_->body->activate(true);
    } else {
        velocity_ = velocity;
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    if (rt_ && rt_->body) return FromBt(rt_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
    radiansPerSecond *= AngularMask(constraints_);
    if (rt_ && rt_->body) {
        rt_->body->setAngularVelocity(ToBt(radiansPerSecond));
        if (!isKinematic_ && radiansPerSecond != Vec3(0.0f)) rt_->body->activate(true);
    } else {
        angularVelocity_ = radiansPerSecond;
    }
}

// Each call adds to the current velocity, so several calls before a step sum up. With 10 along x,
// mass 2 and a step of 0.02 s, Force adds 0.1, Impulse 5, VelocityChange 10 and Acceleration 0.2.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic_) return;
    const float dt = InScene() ? Time().fixedDeltaTime : 0.02f;
    Vec3 dv{0.0f};
    switch (mode) {
        case ForceMode::Force:
            dv = force * (dt / mass_);
            break;
        case ForceMode::Impulse:
            dv = force / mass_;
            break;
        case ForceMode::VelocityChange:
            dv = force;
            break;
        case ForceMode::Acceleration:
            dv = force * dt;
            break;
    }
    SetVelocity(Velocity() + dv);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (isKinematic_) return;
    const float dt = InScene() ? Time().fixedDeltaTime : 0.02f;
    Vec3 dw{0.0f};
    // Torque and angular impulse turn through the body's inertia; without a body yet,
    // that of a unit ball of its mass stands in.
    auto throughInertia = [&](Vec3 t) {
        if (rt_ && rt_->body && rt_->inWorld) return FromBt(rt_->body->getInvInertiaTensorWorld() * ToBt(t));
        // A ball of diameter 1 has the inertia 2/5 · m · 0.5² = 0.1 · m about every axis, so a
        // plain division does. An impulse of 1 on mass 2 gives 5 rad/s.
        return t / (0.1f * mass_);
    };
    switch (mode) {
        case ForceMode::Force:
            dw = throughInertia(torque * dt);
            break;
        case ForceMode::Impulse:
            dw = throughInertia(torque);
            break;
        case ForceMode::VelocityChange:
            dw = torque;
            break;
        case ForceMode::Acceleration:
            dw = torque * dt;
            break;
    }
    SetAngularVelocity(AngularVelocity() + dw);
}

Vec3 Rigidbody::Position() const {
    if (!rt_ || !rt_->inWorld) return Node().Position();
    const btTransform& t = rt_->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the node lies at that point minus the rotated
    // offset: origin (0, 5, 0) and offset (0, 1, 0), unturned, put the node at (0, 4, 0).
    return FromBt(t.getOrigin() - t.getBasis() * ToBt(rt_->centerOfMass));
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (!rt_ || !rt_->inWorld) return Node().Position();
    return FromBt(rt_->body->getWorldTransform().getOrigin());
}

Quat Rigidbody::Rotation() const {
    // Body and node differ by a shift only, so they share one rotation.
    if (rt_ && rt_->inWorld) return FromBt(rt_->body->getWorldTransform().getRotation());
    return Node().Rotation();
}

bool Rigidbody::IsSleeping() const {
    return rt_ && rt_->inWorld && rt_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (rt_ && rt_->body && !isKinematic_) rt_->body->activate(true);
}

bool Rigidbody::InWorld() const {
    return rt_ && rt_->registered;
}

}  // namespace engine

namespace {
struct FreezeName {
    std::string_view name;
    engine::Freeze value;
};
constexpr FreezeName FREEZE_NAMES[] = {
    {"None", engine::Freeze::None},           {"PositionX", engine::Freeze::PositionX},
    {"PositionY", engine::Freeze::PositionY}, {"PositionZ", engine::Freeze::PositionZ},
    {"RotationX", engine::Freeze::RotationX}, {"RotationY", engine::Freeze::RotationY},
    {"RotationZ", engine::Freeze::RotationZ}, {"Position", engine::Freeze::Position},
    {"Rotation", engine::Freeze::Rotation},   {"All", engine::Freeze::All},
};

engine::Freeze FreezeByName(std::string_view name, engine::LoadContext& ctx) {
    for (const auto& n : FREEZE_NAMES)
        if (n.name == name) return n.value;
    std::string known;
    for (const auto& n : FREEZE_NAMES) known += (known.empty() ? "" : ", ") + std::string(n.name);
    // No value is returned after this call, so Fail has to leave the function by itself.
    ctx.Fail("unknown constraint '" + std::string(name) + "' (one of: " + known + ")");
}
}  // namespace

void engine::FieldCodec<engine::Freeze>::Read(engine::Freeze& v, engine::JsonView j,
                                              engine::LoadContext& ctx) {
    if (j.IsInteger()) {
        int64_t n = j.Integer();
        // All is 126, so bit 0 and the bits from 128 up are refused, as are negative numbers: 14
        // passes, 1 and 128 fail.
        if (n < 0 || (uint64_t(n) & ~uint64_t(engine::Freeze::All)) != 0)
            ctx.Fail("constraints out of range: " + std::to_string(n) + " (0 to 126, even)");
        v = engine::Freeze(uint32_t(n));
        return;
    }
    if (j.IsString()) {
        v = FreezeByName(j.String(), ctx);
        return;
    }
    if (j.IsArray()) {
        // Names are or-ed, so repeats do not matter and an empty list gives None; PositionZ with
        // Rotation gives 8 | 112 = 120. The target is written only after the whole list was read.
        engine::Freeze all = engine::Freeze::None;
        for (size_t i = 0; i < j.Size(); ++i) {
            engine::LoadContext::Index at(ctx, i);
            if (!j[i].IsString())
                ctx.Fail(std::string("expected a constraint name, found ") + j[i].KindName());
            all = all | FreezeByName(j[i].String(), ctx);
        }
        v = all;
        return;
    }
    ctx.Fail(std::string("expected a constraint name, a list of names or a number, found ") + j.KindName());
}
