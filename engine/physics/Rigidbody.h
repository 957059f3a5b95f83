#pragma once
// A rigid body: gives its object mass, velocity and gravity in the physics world.
// Its shape is the compound of every enabled collider on its object and on
// descendants that have no body of their own; with no collider it falls but touches
// nothing.
//
// Moving the object's node moves the body (a dynamic body is teleported and keeps its
// velocity; a kinematic body sweeps there during the next step and pushes what it
// meets). After each step a dynamic body places its node.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/detail/Owned.h"

namespace engine {

class PhysicsWorld;
class Ragdoll;
namespace detail {
struct BodyRuntime;
class BodyBuilder;
class BodyRegistry;
class BodySync;
class ContactTracker;
class IgnoreSet;
}  // namespace detail

// Per-axis locks, in world axes. Values combine with | and &.
enum class Freeze : uint32_t {
    None = 0,
    PositionX = 2,
    PositionY = 4,
    PositionZ = 8,
    RotationX = 16,
    RotationY = 32,
    RotationZ = 64,
    Position = 14,
    Rotation = 112,
    All = 126,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
    return Freeze(uint32_t(a) | uint32_t(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
    return Freeze(uint32_t(a) & uint32_t(b));
}
constexpr Freeze operator~(Freeze a) {
    return Freeze(~uint32_t(a) & uint32_t(Freeze::All));
}
constexpr bool Any(Freeze f) {
    return f != Freeze::None;
}

// How AddForce / AddTorque read their vector.
enum class ForceMode : int {
    Force = 0,           // newtons, spread over one fixed step: Δv = F·dt / m
    Impulse = 1,         // newton-seconds: Δv = J / m
    VelocityChange = 2,  // Δv directly; mass plays no part
    Acceleration = 5,    // m/s² over one fixed step: Δv = a·dt; mass plays no part
};

class Rigidbody final : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Drag is read every step: velocity × max(0, 1 − drag·dt), the same for angular
    // velocity with angularDrag. Units 1/s.
    float drag = 0.0f;
    float angularDrag = 0.05f;

    // Kilograms; at least 1e-4.
    float Mass() const { return mass_; }
    void SetMass(float kilograms);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // Kinematic: moved only through its node, never by forces or contacts.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool on);
    Freeze Constraints() const { return constraints_; }
    // Locked axes keep their position (rotation) and lose their velocity along them.
    void SetConstraints(Freeze constraints);

    // World units per second; angular in radians per second about world axes.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    // Applied at once to the velocity (locked axes excepted); wakes the body.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // The pose of the body's node as the simulation has it (the node's own while the
    // body is not in a world).
    Vec3 Position() const;
    Quat Rotation() const;
    // The centre of the body's colliders (each weighing by its volume), in the world;
    // the body turns about it and Velocity() is its velocity.
    Vec3 WorldCenterOfMass() const;

    bool IsSleeping() const;
    void WakeUp();
    // Whether the body is in a physics world now.
    bool InWorld() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Rigidbody>& f);

private:
    friend class PhysicsWorld;
    friend class detail::BodyBuilder;
    friend class detail::BodyRegistry;
    friend class detail::BodySync;
    friend class detail::ContactTracker;
    friend class detail::IgnoreSet;
    friend class Ragdoll;
    void ApplyFactors();
    void Changed(bool rebuild);

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Freeze constraints_ = Freeze::None;
    Vec3 velocity_{0.0f};  // kept while out of a world
    Vec3 angularVelocity_{0.0f};
    // A ragdoll going limp lets the body alone drive its node: moves of the node
    // (an animation, an ancestor) are overwritten instead of teleporting the body.
    bool followsNode_ = true;
    PhysicsWorld* world_ = nullptr;
    detail::Owned<detail::BodyRuntime> rt_;
};

}  // namespace engine

// Constraints in data: a name ("All"), a number, or a list of names
// (["PositionZ", "Rotation"]).
template <>
struct engine::FieldCodec<engine::Freeze> {
    static constexpr bool hasRefs = false;
    static void Read(engine::Freeze& v, engine::JsonView j, engine::LoadContext& ctx);
};
