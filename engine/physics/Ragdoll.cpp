#include "engine/physics/Ragdoll.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

using detail::ToBt;

namespace detail {
// Room for one joint of either kind, kept for the ragdoll's life: going limp builds its
// joints in place, without allocating, and coming back to life takes them apart again.
class JointSlot {
public:
    JointSlot() = default;
    JointSlot(const JointSlot&) : JointSlot() {}  // a copy starts empty
    JointSlot& operator=(const JointSlot&) = delete;
    ~JointSlot() { Clear(); }

    template <class T, class... Args>
    T& Make(Args&&... args) {
        static_assert(sizeof(T) <= SIZE && alignof(T) <= ALIGN);
        Clear();
        T* made = new (bytes_) T(std::forward<Args>(args)...);
        live_ = made;
        return *made;
    }
    void Clear() {
        if (live_) live_->~btTypedConstraint();
        live_ = nullptr;
    }
    btTypedConstraint* Get() const { return live_; }
    explicit operator bool() const { return live_ != nullptr; }
    btTypedConstraint* operator->() const { return live_; }
    btTypedConstraint& operator*() const { return *live_; }

private:
    static constexpr size_t SIZE = std::max(sizeof(btConeTwistConstraint), sizeof(btHingeConstraint));
    static constexpr size_t ALIGN = std::max(alignof(btConeTwistConstraint), alignof(btHingeConstraint));
    alignas(ALIGN) std::byte bytes_[SIZE];
    btTypedConstraint* live_ = nullptr;
};

struct RagdollRuntime {
    struct Part {
        Ref<Rigidbody> connected;
        int depth = 0;
        btTransform frameInBody = btTransform::getIdentity();
        btTransform frameInConnected = btTransform::getIdentity();
        JointSlot joint;
        Vec3 animPos{0.0f};  // the local pose the animation gives the bone
        Quat animRot{1, 0, 0, 0};
        Vec3 fromPos{0.0f};  // the local pose when the blend began
        Quat fromRot{1, 0, 0, 0};
        Vec3 lastPos{0.0f};  // what the blend wrote last
        Quat lastRot{1, 0, 0, 0};
        Vec3 restAt{0.0f};  // where the part's centre was when the body last moved
    };
    std::vector<Part> parts;    // one per muscle, same order
    std::vector<size_t> order;  // parents first
    PhysicsWorld* world = nullptr;
    double blendStart = 0.0;
    double restSince = -1.0;  // game time the limp body last moved; < 0: not watched
    bool blending = false;
    size_t reservedJoints = 0;  // room held in the world's joint list
    // Set when a joint was skipped because one of its bodies was not in the world yet; LateUpdate
    // then tries again.
    bool jointsPending = false;
    // Set near the end of Awake, so an Awake that threw leaves ApplyState and LateUpdate doing
    // nothing.
    bool ready = false;
};
}  // namespace detail

void Muscle::Reflect(Fields<Muscle>& f) {
    f.Add("node", &Muscle::node)
        .Add("joint", &Muscle::joint)
        .Add("connectedBody", &Muscle::connectedBody)
        .Add("anchor", &Muscle::anchor)
        .Add("axis", &Muscle::axis)
        .Add("swing1", &Muscle::swing1)
        .Add("swing2", &Muscle::swing2)
        .Add("twist", &Muscle::twist)
        .Add("lowAngle", &Muscle::lowAngle)
        .Add("highAngle", &Muscle::highAngle);
}

void Ragdoll::Reflect(Fields<Ragdoll>& f) {
    f.Add("state", &Ragdoll::state_)
        .Add("muscles", &Ragdoll::muscles)
        .Add("blendTime", &Ragdoll::blendTime)
        .Add("ignoreCollider", &Ragdoll::ignoreCollider_);
}

Ragdoll::Ragdoll() = default;
Ragdoll::Ragdoll(const Ragdoll& other)
    : Component(other),
      muscles(other.muscles),
      blendTime(other.blendTime),
      state_(other.state_),
      ignoreCollider_(other.ignoreCollider_) {
    // The copied references still point at the source's bodies. Awake finds the copy's own through
    // its nodes, and the runtime state is likewise not copied.
    for (Muscle& m : muscles) m.rigidbody.Reset();
}

Ragdoll::~Ragdoll() {
    ReleaseJoints();
    if (rt_ && rt_->world) rt_->world->ReserveJoints(0, rt_->reservedJoints);
}

namespace {
constexpr float JOINT_ERP = 0.5f;
// A limp body whose parts all stay this close (world units) to where they were for
// REST_SECONDS has come to rest and is put to sleep: its light limbs would buzz on
// their joints for ever otherwise, too fast for the bodies' own sleep.
constexpr float REST_DRIFT = 0.02f;
constexpr double REST_SECONDS = 1.0;

// Turns `from` onto the unit vector `to`.
Quat TurnOnto(Vec3 from, Vec3 to) {
    float len = glm::length(to);
    // A zero axis has no direction to turn to, so the frame stays unturned instead of dividing by
    // zero.
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    return glm::rotation(from, to / len);
}
}  // namespace

void Ragdoll::Awake() {
    auto& rt = rt_.Emplace();
    rt.world = &Scene().Physics();
    rt.parts.resize(muscles.size());
    for (size_t i = 0; i < muscles.size(); ++i) {
        Muscle& m = muscles[i];
        SceneNode* node = m.node.Get();
        if (!node) throw std::runtime_error(Format("ragdoll muscle {} names no bone", i));
        auto* body = node->Object().GetComponent<Rigidbody>();
        if (!body)
            throw std::runtime_error(Format("ragdoll bone '{}' has no Rigidbody", node->Object().Name()));
        m.rigidbody = body;
    }
    for (size_t i = 0; i < muscles.size(); ++i) {
        Muscle& m = muscles[i];
        auto& part = rt.parts[i];
        SceneNode& node = *m.node;
        for (const SceneNode* p = node.Parent(); p; p = p->Parent()) ++part.depth;
        part.connected = m.connectedBody;
        for (const SceneNode* p = node.Parent(); p && !part.connected; p = p->Parent()) {
            for (const Muscle& above : muscles)
                if (above.node.Get() == p) part.connected = above.rigidbody;
        }
        part.animPos = part.lastPos = node.LocalPosition();
        part.animRot = part.lastRot = node.LocalRotation();
        if (m.joint == JointType::None || !part.connected) continue;
        // The joint's frame: twist (cone) along X, hinge about Z, at the anchor, with the
        // template's pose as the neutral one.
        const Vec3 frameAxis = m.joint == JointType::Hinge ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
        const Vec3 anchor = m.anchor * glm::abs(node.LossyScale());
        part.frameInBody = ToBt(anchor, TurnOnto(frameAxis, m.axis));
        const SceneNode& above = part.connected->Node();
        const btTransform bonePose = ToBt(node.Position(), node.Rotation());
        const btTransform abovePose = ToBt(above.Position(), above.Rotation());
        part.frameInConnected = abovePose.inverse() * bonePose * part.frameInBody;
    }
    size_t joints = 0;
    for (const auto& part : rt.parts) joints += part.connected ? 1 : 0;
    rt.world->ReserveJoints(joints);
    rt.reservedJoints = joints;
    rt.order.resize(muscles.size());
    for (size_t i = 0; i < rt.order.size(); ++i) rt.order[i] = i;
    std::stable_sort(rt.order.begin(), rt.order.end(),
                     [&rt](size_t a, size_t b) { return rt.parts[a].depth < rt.parts[b].depth; });
    rt.ready = true;
    if (Collider* other = ignoreCollider_.Get()) IgnoreWithParts(*other, true);
}

// Before Awake the collider is merely stored, and Awake applies it. Afterwards the old one is
// released before the new one is ignored.
void Ragdoll::SetIgnoredCollider(Collider* collider) {
    if (collider == ignoreCollider_.Get()) return;
    const bool applied = rt_ && rt_->ready;
    if (Collider* old = ignoreCollider_.Get(); old && applied) IgnoreWithParts(*old, false);
    ignoreCollider_ = collider;
    if (collider && applied) IgnoreWithParts(*collider, true);
}

void Ragdoll::IgnoreWithParts(Collider& other, bool ignore) {
    // A muscle's colliders: those on its bone and below it that no nearer body claims.
    for (const Muscle& m : muscles) {
        Rigidbody* body = m.rigidbody.Get();
        if (!body) continue;
        for (Collider* c : body->Object().GetComponentsInChildren<Collider>(true)) {
            // A forearm's collider also lies below the upper arm, but its nearest body is the
            // forearm's, so it is handled with that muscle.
            if (c->Object().GetComponentInParent<Rigidbody>() != body) continue;
            rt_->world->IgnoreCollision(*c, other, ignore);
        }
    }
}

void Ragdoll::OnEnable() {
    ApplyState();
}

void Ragdoll::OnDisable() {
    ReleaseJoints();
}

void Ragdoll::Start() {
    // Repeating this is harmless, since parts that have a joint are skipped, and it can join
    // bodies that entered the world after OnEnable.
    ApplyState();
}

bool Ragdoll::IsBlending() const {
    return rt_ && rt_->blending;
}

size_t Ragdoll::JointCount() const {
    if (!rt_) return 0;
    size_t n = 0;
    for (const auto& p : rt_->parts) n += p.joint ? 1 : 0;
    return n;
}

void Ragdoll::SetState(RagdollState state) {
    if (state == state_) return;
    if (rt_ && rt_->ready) {
        auto& rt = *rt_;
        for (size_t i = 0; i < muscles.size(); ++i) {
            SceneNode* node = muscles[i].node.Get();
            if (!node) continue;
            auto& part = rt.parts[i];
            if (state == RagdollState::Dead) {
                // The pose to come back to; mid-blend that is the animation's, not the blend's.
                if (!rt.blending) {
                    part.animPos = node->LocalPosition();
                    part.animRot = node->LocalRotation();
                }
            } else {
                // Setting the last pose too keeps the first blend frame from taking the fallen
                // pose for an animated one; the target stays the pose saved at death unless
                // animation writes the bone.
                part.fromPos = part.lastPos = node->LocalPosition();
                part.fromRot = part.lastRot = node->LocalRotation();
            }
        }
        // Going Dead during a blend also cancels it here.
        rt.blending = state == RagdollState::Alive;
        rt.blendStart = InScene() ? Scene().Time().time : 0.0;
    }
    state_ = state;
    // While disabled, just the state is stored; OnEnable applies it later.
    if (IsActiveAndEnabled()) ApplyState();
}

void Ragdoll::ApplyState() {
    if (!rt_ || !rt_->ready) return;
    rt_->restSince = -1.0;
    const bool alive = state_ == RagdollState::Alive;
    for (Muscle& m : muscles) {
        Rigidbody* body = m.rigidbody.Get();
        if (!body) continue;
        body->followsNode_ = alive;
        body->SetKinematic(alive);
    }
    if (alive) {
        ReleaseJoints();
    } else {
        BuildJoints();
    }
}

void Ragdoll::BuildJoints() {
    auto& rt = *rt_;
    rt.jointsPending = false;
    PhysicsWorld& world = *rt.world;
    world.SyncTransforms();  // bodies built, centres of mass known
    for (size_t i = 0; i < muscles.size(); ++i) {
        const Muscle& m = muscles[i];
        auto& part = rt.parts[i];
        if (part.joint || m.joint == JointType::None) continue;
        Rigidbody* body = m.rigidbody.Get();
        Rigidbody* above = part.connected.Get();
        if (!body || !above) continue;
        if (!body->InWorld() || !above->InWorld()) {
            // Bodies below this component join the world after it does.
            rt.jointsPending = true;
            continue;
        }
        btRigidBody& a = *above->rt_->body;
        btRigidBody& b = *body->rt_->body;
        // The frames were taken from the bones; Bullet's bodies sit at their centres of mass.
        const btTransform inA =
            btTransform(btQuaternion::getIdentity(), -ToBt(above->rt_->centerOfMass)) * part.frameInConnected;
        const btTransform inB =
            btTransform(btQuaternion::getIdentity(), -ToBt(body->rt_->centerOfMass)) * part.frameInBody;
        if (m.joint == JointType::ConeTwist) {
            auto& cone = part.joint.Make<btConeTwistConstraint>(a, b, inA, inB);
            cone.setLimit(m.swing1 * DEG2RAD, m.swing2 * DEG2RAD, m.twist * DEG2RAD);
        } else {
            auto& hinge = part.joint.Make<btHingeConstraint>(a, b, inA, inB);
            hinge.setLimit(m.lowAngle * DEG2RAD, m.highAngle * DEG2RAD);
        }
        // Limbs are light against the trunk: pull joints back together harder than
        // contacts are (limits keep their default, stiffer ones make the limbs buzz).
        for (int axis = 0; axis < 6; ++axis) part.joint->setParam(BT_CONSTRAINT_ERP, JOINT_ERP, axis);
        world.AddJoint(*part.joint, *above, *body, *this);
    }
}

void Ragdoll::ReleaseJoints() {
    if (!rt_) return;
    auto& rt = *rt_;
    rt.jointsPending = false;
    for (auto& part : rt.parts) {
        if (!part.joint) continue;
        if (rt.world) rt.world->RemoveJoint(*part.joint);
        part.joint.Clear();
    }
}

bool Ragdoll::IsResting() const {
    if (!rt_ || !rt_->ready || state_ != RagdollState::Dead) return false;
    for (const Muscle& m : muscles)
        if (const Rigidbody* body = m.rigidbody.Get(); body && body->InWorld() && !body->IsSleeping()) return false;
    return true;
}

void Ragdoll::WakeUp() {
    if (rt_) rt_->restSince = -1.0;
    for (Muscle& m : muscles)
        if (Rigidbody* body = m.rigidbody.Get()) body->WakeUp();
}

void Ragdoll::WatchForRest() {
    auto& rt = *rt_;
    const double now = Time().time;
    bool asleep = true, moved = rt.restSince < 0.0;
    for (size_t i = 0; i < muscles.size(); ++i) {
        Rigidbody* body = muscles[i].rigidbody.Get();
        if (!body || !body->rt_ || !body->rt_->inWorld) continue;
        asleep = asleep && body->IsSleeping();
        const Vec3 at = body->WorldCenterOfMass();
        if (glm::distance(at, rt.parts[i].restAt) > REST_DRIFT) moved = true;
    }
    if (asleep) return;
    if (moved) {
        for (size_t i = 0; i < muscles.size(); ++i)
            if (Rigidbody* body = muscles[i].rigidbody.Get()) rt.parts[i].restAt = body->WorldCenterOfMass();
        rt.restSince = now;
        return;
    }
    if (now - rt.restSince < REST_SECONDS) return;
    // At rest: every part sleeps at once (the joints make them one island, which stays
    // asleep until something touches or pushes a part of it).
    for (const Muscle& m : muscles) {
        Rigidbody* body = m.rigidbody.Get();
        if (!body || !body->rt_ || !body->rt_->inWorld) continue;
        btRigidBody& b = *body->rt_->body;
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.forceActivationState(ISLAND_SLEEPING);
    }
    rt.restSince = -1.0;
}

void Ragdoll::JointLost(btTypedConstraint* joint) {
    if (!rt_) return;
    for (auto& part : rt_->parts)
        if (part.joint.Get() == joint) part.joint.Clear();
}

void Ragdoll::LateUpdate() {
    if (!rt_ || !rt_->ready) return;
    auto& rt = *rt_;
    if (state_ == RagdollState::Dead) {
        if (rt.jointsPending) BuildJoints();
        WatchForRest();
        // The bodies win over whatever animated the bones this frame.
        for (size_t i : rt.order) {
            Rigidbody* body = muscles[i].rigidbody.Get();
            SceneNode* node = muscles[i].node.Get();
            if (!body || !node || !body->rt_ || !body->rt_->inWorld) continue;
            node->SetPositionAndRotation(body->Position(), body->Rotation());
            rt.world->NodeWritten(*body);
        }
        return;
    }
    if (!rt.blending) return;
    const float t = blendTime > 0 ? Clamp01(float((Time().time - rt.blendStart) / double(blendTime))) : 1.0f;
    const float w = t * t * (3.0f - 2.0f * t);
    for (size_t i : rt.order) {
        SceneNode* node = muscles[i].node.Get();
        if (!node) continue;
        auto& part = rt.parts[i];
        // A bone that changed since the blend wrote it was animated: that is the new target.
        if (node->LocalPosition() != part.lastPos || node->LocalRotation() != part.lastRot) {
            part.animPos = node->LocalPosition();
            part.animRot = node->LocalRotation();
        }
        node->SetLocalPosition(glm::mix(part.fromPos, part.animPos, w));
        node->SetLocalRotation(glm::slerp(part.fromRot, part.animRot, w));
        part.lastPos = node->LocalPosition();
        part.lastRot = node->LocalRotation();
    }
    if (t >= 1.0f) rt.blending = false;
}

}  // namespace engine
