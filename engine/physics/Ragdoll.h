#pragma once
// A body of jointed parts. Each muscle is one bone node carrying a Rigidbody (and its
// colliders); joints tie a muscle to the body of the muscle above it.
//
// Alive: the muscles are kinematic and follow the animated bones. Dead (limp): the
// muscles are dynamic, held together by their joints, and the bones follow the bodies
// (whatever an animator writes is overwritten after it). Coming back to alive, the
// bones blend from the limp pose to the animation over `blendTime` seconds.
//
// In data:
//   {"type": "Ragdoll", "state": "Alive", "muscles": [
//     {"node": "@Hips"},
//     {"node": "@Hips/Spine", "joint": "ConeTwist", "axis": [0, 1, 0],
//      "swing1": 30, "swing2": 30, "twist": 20},
//     {"node": "@Hips/LeftThigh/LeftShin", "joint": "Hinge", "axis": [1, 0, 0],
//      "lowAngle": -120, "highAngle": 0}]}
// Joint limits are in degrees about the bones' pose in the template.
//
// "ignoreCollider" (optional, "@Path/To/Node") names a collider the muscles never meet,
// alive or limp: the character's own capsule, which the kinematic parts stand inside.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/detail/Owned.h"

class btTypedConstraint;

namespace engine {

class Collider;
class Rigidbody;
class PhysicsWorld;
namespace detail {
struct RagdollRuntime;
class JointList;
}  // namespace detail

enum class RagdollState : int { Alive = 0, Dead = 1 };

enum class JointType : int {
    None = 0,       // the root part, or a free part
    ConeTwist = 1,  // shoulders, hips, neck, spine: swing in a cone, twist about `axis`
    Hinge = 2,      // elbows, knees: turn about `axis` only
};

struct Muscle {
    Ref<SceneNode> node;  // the bone; its object carries the muscle's Rigidbody
    JointType joint = JointType::None;
    // The body the joint holds on to; none: the nearest muscle above this one.
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};            // joint point in the bone's local space
    Vec3 axis{0.0f, 1.0f, 0.0f};  // twist axis (cone-twist) or hinge axis, bone-local
    float swing1 = 30.0f;         // cone half-angles across the twist axis, degrees
    float swing2 = 30.0f;
    float twist = 20.0f;      // twist either way, degrees
    float lowAngle = -90.0f;  // hinge range, degrees
    float highAngle = 0.0f;

    // Filled when the ragdoll wakes: the bone's body.
    Ref<Rigidbody> rigidbody;

    static void Reflect(Fields<Muscle>& f);
};

class Ragdoll final : public Component {
public:
    Ragdoll();
    Ragdoll(const Ragdoll& other);
    ~Ragdoll() override;

    std::vector<Muscle> muscles;
    float blendTime = 0.3f;  // seconds from limp back to the animation

    RagdollState State() const { return state_; }
    void SetState(RagdollState state);
    bool IsLimp() const { return state_ == RagdollState::Dead; }
    // True while the bones are still blending back to the animation.
    bool IsBlending() const;
    // Limp and come to rest: every part asleep. A limp body whose parts all stay put for
    // a second is put to sleep; a touch, a push or WakeUp wakes it.
    bool IsResting() const;
    void WakeUp();
    // Joints in the physics world now (limp ragdolls only).
    size_t JointCount() const;
    // The collider every muscle's colliders ignore (none: nullptr). Setting it ends the
    // old one's ignores.
    Collider* IgnoredCollider() const { return ignoreCollider_.Get(); }
    void SetIgnoredCollider(Collider* collider);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    static void Reflect(Fields<Ragdoll>& f);

private:
    friend class PhysicsWorld;
    friend class detail::JointList;
    void ApplyState();
    void BuildJoints();
    void ReleaseJoints();
    void JointLost(btTypedConstraint* joint);
    void WatchForRest();
    void IgnoreWithParts(Collider& other, bool ignore);

    RagdollState state_ = RagdollState::Alive;
    Ref<Collider> ignoreCollider_;
    detail::Owned<detail::RagdollRuntime> rt_;
};

}  // namespace engine

ORB_ENUM_NAMES(engine::RagdollState, {"Alive", engine::RagdollState::Alive},
               {"Dead", engine::RagdollState::Dead});
ORB_ENUM_NAMES(engine::JointType, {"None", engine::JointType::None},
               {"ConeTwist", engine::JointType::ConeTwist}, {"Hinge", engine::JointType::Hinge});
