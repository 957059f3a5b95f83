/*
 * Turns a Rigidbody and its colliders, or a lone static collider, into Bullet objects in the
 * world. A rebuild takes the body and its triggers out, makes shapes, finds the centre of mass,
 * joins the solids into one shape, sets mass, pose and sweep, then puts everything back. The steps
 * share each collider's `offset`, which starts as a world pose and ends relative to the body's
 * centre of mass, so their order matters. Static colliders skip offsets and are placed straight
 * from their node.
 */
#include "engine/physics/detail/BodyBuilder.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"
#include "engine/physics/detail/Poses.h"

namespace engine::detail {

namespace {
constexpr int BODY_GROUP = btBroadphaseProxy::DefaultFilter;
constexpr int STATIC_GROUP = btBroadphaseProxy::StaticFilter;
constexpr int ALL_GROUPS = btBroadphaseProxy::AllFilter;

// Volume of the bounding box, not of the shape: a ball of radius 0.5 counts as 1, not about 0.52.
// The floor keeps a flat shape's weight above zero, so dividing by the summed volume stays valid.
float BoundsVolume(const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = mx - mn;
    return std::max(e.x() * e.y() * e.z(), 1e-9f);
}
}  // namespace

void BodyBuilder::Build(Rigidbody& b) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    TakeOut(b);
    // The compound points at the colliders' shapes without owning them, and CentreSolids may
    // replace those, so it goes first.
    rt.compound.reset();
    const Solids solids = CentreSolids(b);
    // Taken after CentreSolids, which renews `centerOfMass`; Bullet places a body by its centre of
    // mass, not by its node.
    const btTransform pose = BodyPose(rt, b.Node());
    btCollisionShape& shape = JoinSolids(rt, solids.usable);
    body.setCollisionShape(&shape);
    SetMassAndGravity(b, shape, solids.volume);
    SetPoseAndSurface(b, pose);
    SetSweep(body, shape);
    // The world-space inertia depends on both the mass properties and the rotation, so this
    // follows both setters.
    body.updateInertiaTensor();
    Enter(b, shape);
    PlaceTriggers(b, pose);
}

// Replacing a shape frees the old one, so whatever uses it must be out of the world by now. A
// collider that made no shape is tried again on each call.
void BodyBuilder::EnsureShape(Collider& c, Vec3 scale) {
    auto& rt = *c.rt_;
    if (rt.shape && SameScale(rt.builtScale, scale)) return;
    rt.shape = c.CreateShape(scale);
    rt.builtScale = scale;
}

// Leaves a world pose in `offset`; the caller must then bring it into the node's or the body's
// frame.
void BodyBuilder::ShapeInWorld(Collider& c) {
    auto& crt = *c.rt_;
    Vec3 scale = AbsScale(c.Node());
    EnsureShape(c, scale);
    crt.offset = ColliderPose(c.Node(), c.center_, scale);
    crt.nodeVersion = c.Node().WorldVersion();
}

BodyBuilder::Solids BodyBuilder::CentreSolids(Rigidbody& b) {
    auto& rt = *b.rt_;
    const btTransform toNode = NodePose(b.Node()).inverse();
    // The body turns about the centre of its parts, each weighing by its volume. A
    // collider that cannot make a shape (a flat hull) takes no part.
    Solids solids;
    btVector3 center(0, 0, 0);
    for (Collider* c : rt.solids) {
        ShapeInWorld(*c);
        c->rt_->offset = toNode * c->rt_->offset;
        if (!c->rt_->shape) continue;
        ++solids.usable;
        const float v = BoundsVolume(*c->rt_->shape);
        center += c->rt_->offset.getOrigin() * v;
        solids.volume += v;
    }
    // Volumes 1 at x = 0 and 3 at x = 4 give a centre at 12 / 4 = 3, and the offsets become -3 and
    // 1. With no usable solid the centre is the node's origin.
    rt.centerOfMass = solids.volume > 0 ? FromBt(center / solids.volume) : Vec3(0.0f);
    const btTransform toCenter(btQuaternion::getIdentity(), -ToBt(rt.centerOfMass));
    for (Collider* c : rt.solids) c->rt_->offset = toCenter * c->rt_->offset;
    return solids;
}

btCollisionShape& BodyBuilder::JoinSolids(BodyRuntime& rt, size_t usable) {
    const std::vector<Collider*>& solids = rt.solids;
    rt.usesCompound = false;
    // Centring leaves a lone solid at about zero, so in practice only a turn against the node
    // sends it to a compound.
    if (usable == 1 && solids.size() == 1 &&
        SameTransform(solids[0]->rt_->offset, btTransform::getIdentity()))
        return *solids[0]->rt_->shape;
    if (usable == 0) return rt.empty;
    rt.compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
    for (Collider* c : solids) {
        // Keep child indices equal to positions in `solids`; a missing shape is a tiny empty one.
        btCollisionShape* s = c->rt_->shape ? c->rt_->shape.get() : static_cast<btCollisionShape*>(&rt.empty);
        rt.compound->addChildShape(c->rt_->offset, s);
    }
    rt.usesCompound = true;
    return *rt.compound;
}

void BodyBuilder::SetMassAndGravity(Rigidbody& b, btCollisionShape& shape, float volume) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    // Giving a body no mass marks it static: the flags are read before.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic_) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        const float mass = std::max(b.mass_, 1e-4f);  // data may say 0
        body.setMassProps(mass, Inertia(rt, shape, mass, volume));
    }
    body.setCollisionFlags(flags);
    body.setFlags(b.useGravity_ ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    // Bullet hands world gravity to a dynamic body as it is added unless the flag forbids it; the
    // flag alone would leave an earlier gravity in place.
    if (!b.useGravity_) body.setGravity(btVector3(0, 0, 0));
}

btVector3 BodyBuilder::Inertia(const BodyRuntime& rt, const btCollisionShape& shape, float mass,
                               float volume) {
    btVector3 inertia(0, 0, 0);
    if (!rt.usesCompound) {
        if (&shape != &rt.empty) {
            shape.calculateLocalInertia(mass, inertia);
        } else {
            // The inertia of a solid cube of side 1. A zero here would make Bullet treat the body
            // as unable to turn.
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        }
        return inertia;
    }
    for (Collider* c : rt.solids) {
        if (!c->rt_->shape) continue;
        // A compound has at least one usable shape, so `volume` is above zero. Mass 4 over volumes
        // 1 and 3 splits into 1 and 3.
        const float m = mass * BoundsVolume(*c->rt_->shape) / volume;
        btVector3 own;
        c->rt_->shape->calculateLocalInertia(m, own);
        const btMatrix3x3& r = c->rt_->offset.getBasis();
        const btVector3 d = c->rt_->offset.getOrigin();
        for (int k = 0; k < 3; ++k) {
            const btVector3 row = r.getRow(k);
            // Diagonal of the part's inertia turned into body axes, plus the parallel-axis term.
            // Mass 1 at d = (-3, 0, 0) adds nothing about x and 9 about y and z. Off-diagonal
            // terms are dropped, as Bullet takes only a diagonal.
            inertia[k] += row.x() * row.x() * own.x() + row.y() * row.y() * own.y() +
                          row.z() * row.z() * own.z() + m * (d.length2() - d[k] * d[k]);
        }
    }
    return inertia;
}

void BodyBuilder::SetPoseAndSurface(Rigidbody& b, const btTransform& pose) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    body.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between these two poses; setting
    // both keeps the placement itself from counting as motion.
    body.setInterpolationWorldTransform(pose);
    body.setDamping(0, 0);  // drag is applied by the world, the game's way
    body.setSleepingThresholds(0.1f, 0.15f);
    // The first solid's surface stands for the whole body; with no solids the previous values
    // stay.
    if (!rt.solids.empty()) {
        body.setFriction(rt.solids[0]->friction_);
        body.setRestitution(rt.solids[0]->bounciness_);
    }
}

void BodyBuilder::SetSweep(btRigidBody& body, const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
}

void BodyBuilder::Enter(Rigidbody& b, const btCollisionShape& shape) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    // A mask of 0 pairs with nothing, so a body without a usable shape moves but never collides.
    world_.addRigidBody(&body, BODY_GROUP, &shape == &rt.empty ? 0 : ALL_GROUPS);
    rt.inWorld = true;
    if (b.isKinematic_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Must be forced: setActivationState does not leave DISABLE_DEACTIVATION, so a formerly
        // kinematic body could never sleep again.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    b.ApplyFactors();
    rt.nodeVersion = b.Node().WorldVersion();
}

void BodyBuilder::PlaceTriggers(Rigidbody& b, const btTransform& pose) {
    const btTransform toBody = pose.inverse();
    for (Collider* t : b.rt_->triggers) {
        ShapeInWorld(*t);
        t->rt_->offset = toBody * t->rt_->offset;
        PlaceTrigger(*t);
    }
}

// Expects `offset` relative to the body and the body's transform already set. Without a shape the
// trigger stays out of the world.
void BodyBuilder::PlaceTrigger(Collider& c) {
    auto& rt = *c.rt_;
    Rigidbody& b = *rt.body;
    if (rt.inWorld) world_.removeCollisionObject(rt.object.get());
    rt.inWorld = false;
    if (!rt.shape) return;
    if (!rt.object) rt.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *rt.object;
    o.setCollisionShape(rt.shape.get());
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setUserPointer(&c);
    o.setUserIndex(int(ObjectKind::Trigger));
    o.setWorldTransform(b.rt_->body->getWorldTransform() * rt.offset);
    // The trigger moves with its own body and would otherwise keep overlapping it.
    o.setIgnoreCollisionCheck(b.rt_->body.get(), true);
    world_.addCollisionObject(&o, BODY_GROUP, ALL_GROUPS);
    o.forceActivationState(DISABLE_DEACTIVATION);
    rt.inWorld = true;
}

// Shapes and collision objects are kept for reuse; the `inWorld` flags make a second call
// harmless.
void BodyBuilder::TakeOut(Rigidbody& b) {
    auto& rt = *b.rt_;
    if (rt.inWorld) {
        world_.removeRigidBody(rt.body.get());
        rt.inWorld = false;
    }
    for (Collider* t : rt.triggers) {
        auto& trt = *t->rt_;
        if (trt.inWorld) world_.removeCollisionObject(trt.object.get());
        trt.inWorld = false;
    }
}

bool BodyBuilder::PlaceStatic(Collider& c) {
    auto& rt = *c.rt_;
    if (rt.inWorld) world_.removeCollisionObject(rt.object.get());
    rt.inWorld = false;
    Vec3 scale = AbsScale(c.Node());
    EnsureShape(c, scale);
    rt.nodeVersion = c.Node().WorldVersion();
    if (!rt.shape) return false;
    if (!rt.object) rt.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *rt.object;
    o.setCollisionShape(rt.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setUserPointer(&c);
    o.setUserIndex(int(ObjectKind::Static));
    o.setFriction(c.friction_);
    o.setRestitution(c.bounciness_);
    o.setWorldTransform(ColliderPose(c.Node(), c.center_, scale));
    // The mask is every group but the static one, so static colliders never pair with each other.
    world_.addCollisionObject(&o, STATIC_GROUP, ALL_GROUPS ^ STATIC_GROUP);
    rt.inWorld = true;
    return true;
}

}  // namespace engine::detail
