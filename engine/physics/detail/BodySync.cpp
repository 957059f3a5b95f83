/*
 * Detects moved nodes by comparing their world version with the one last recorded, and carries
 * poses both ways between nodes and Bullet objects. SyncTransforms flushes the registry first,
 * then sends each moved body through SyncBody, which either adjusts offsets and places the body or
 * has it built again. WriteBack runs after a step and goes the other way. Both directions end by
 * recording versions, so that a pose written here is not mistaken for a move next time.
 */
#include "engine/physics/detail/BodySync.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodyBuilder.h"
#include "engine/physics/detail/BodyRegistry.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/PhysicsRuntime.h"
#include "engine/physics/detail/Poses.h"

namespace engine::detail {

void BodySync::SyncTransforms() {
    bodies_.Flush();
    // Called before every query: the common case, nothing moved, must be cheap.
    const std::vector<Rigidbody*>& bodies = bodies_.Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody* b = bodies[i];
        auto& rt = *b->rt_;
        if (!rt.inWorld) continue;
        bool moved = rt.node->WorldVersion() != rt.nodeVersion;
        for (size_t k = 0; k < rt.solids.size() && !moved; ++k) {
            const auto& crt = *rt.solids[k]->rt_;
            // A collider on the body's own node is skipped, because the check on the body's node
            // already covers it.
            moved = crt.node != rt.node && crt.node->WorldVersion() != crt.nodeVersion;
        }
        for (size_t k = 0; k < rt.triggers.size() && !moved; ++k) {
            const auto& crt = *rt.triggers[k]->rt_;
            moved = crt.node != rt.node && crt.node->WorldVersion() != crt.nodeVersion;
        }
        if (moved) SyncBody(*b);
    }
    const std::vector<Collider*>& statics = bodies_.Statics();
    for (size_t i = 0; i < statics.size(); ++i) {
        Collider* c = statics[i];
        if (c->rt_->node->WorldVersion() != c->rt_->nodeVersion) SyncStatic(*c);
    }
    // A scale change may have queued a rebuild.
    if (bodies_.HasPending()) bodies_.Flush();
}

void BodySync::SyncBody(Rigidbody& b) {
    auto& rt = *b.rt_;
    SceneNode& node = b.Node();
    const bool moved = node.WorldVersion() != rt.nodeVersion;

    if (!b.followsNode_ && !b.isKinematic_) {
        // The body drives the node: put the node back after the step.
        rt.writeBack = true;
        BodyRegistry::NodeWritten(b);
        // NodeWritten clears writeBack, so the flag has to be set after the call. It makes
        // WriteBack restore the node even when the body is asleep.
        rt.writeBack = true;
        return;
    }
    const btTransform pose = BodyPose(rt, node);
    // Turns world poses into offsets from the body: with an unrotated body at x = 10, a collider
    // at x = 12 gets the offset x = 2.
    const btTransform toBody = pose.inverse();
    const bool solidsHeld = FollowSolids(b, toBody);
    const bool triggersHeld = FollowTriggers(b, toBody);
    if (!solidsHeld || !triggersHeld) {
        builder_.Build(b);
        return;
    }
    PlaceBody(b, pose, moved);
    BodyRegistry::NodeWritten(b);
}

bool BodySync::FollowSolids(Rigidbody& b, const btTransform& toBody) {
    auto& rt = *b.rt_;
    for (size_t i = 0; i < rt.solids.size(); ++i) {
        Collider& c = *rt.solids[i];
        if (c.Node().WorldVersion() == c.rt_->nodeVersion) continue;
        Vec3 scale = AbsScale(c.Node());
        if (!SameScale(scale, c.rt_->builtScale)) return false;
        btTransform offset = toBody * ColliderPose(c.Node(), c.center_, scale);
        if (SameTransform(offset, c.rt_->offset)) continue;
        c.rt_->offset = offset;
        // Without a compound the body uses its one solid's shape directly, with no child transform
        // to hold an offset, so it must be rebuilt.
        if (!rt.usesCompound) return false;
        // Relies on child i of the compound being solid i. Mass, centre and inertia stay as the
        // last build left them.
        rt.compound->updateChildTransform(int(i), offset, true);
    }
    return true;
}

// Triggers have their own objects, so a new offset is enough and PlaceBody applies it; only a new
// scale calls for a build.
bool BodySync::FollowTriggers(Rigidbody& b, const btTransform& toBody) {
    for (Collider* t : b.rt_->triggers) {
        if (t->Node().WorldVersion() == t->rt_->nodeVersion) continue;
        Vec3 scale = AbsScale(t->Node());
        if (!SameScale(scale, t->rt_->builtScale)) return false;
        t->rt_->offset = toBody * ColliderPose(t->Node(), t->center_, scale);
    }
    return true;
}

void BodySync::PlaceBody(Rigidbody& b, const btTransform& pose, bool moved) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    if (moved) {
        body.setWorldTransform(pose);
        // A kinematic body keeps its old interpolation pose, from which Bullet derives its
        // velocity in the step: going from x = 1 to x = 1.5 in 0.02 s gives 25 units per second.
        if (!b.isKinematic_) {
            // A teleport: keep the velocity, drop the swept motion.
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        world_.updateSingleAabb(&body);
    }
    for (Collider* t : rt.triggers) {
        auto& trt = *t->rt_;
        if (!trt.inWorld) continue;
        trt.object->setWorldTransform(pose * trt.offset);
        // Refits the broadphase box now, since a query may follow before any step does.
        world_.updateSingleAabb(trt.object.get());
    }
}

void BodySync::SyncStatic(Collider& c) {
    auto& rt = *c.rt_;
    Vec3 scale = AbsScale(c.Node());
    // Woken before the static moves, or a body asleep on it would stay hanging where the static
    // used to be.
    contacts_.WakeTouching(c);
    if (!SameScale(scale, rt.builtScale)) {
        bodies_.PlaceStatic(c);
        return;
    }
    rt.object->setWorldTransform(ColliderPose(c.Node(), c.center_, scale));
    world_.updateSingleAabb(rt.object.get());
    rt.nodeVersion = c.Node().WorldVersion();
}

void BodySync::WriteBack() {
    // Parents first, so that a child body's node is placed after its parent's.
    for (Rigidbody* b : bodies_.Bodies()) {
        auto& rt = *b->rt_;
        if (!rt.inWorld || b->isKinematic_) continue;
        btRigidBody& body = *rt.body;
        // A sleeping body has not moved, so its node is left alone unless SyncBody asked for it to
        // be put back.
        if (!body.isActive() && !rt.writeBack) continue;
        const btTransform t = NodePoseOf(rt, body.getWorldTransform());
        b->Node().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        rt.writeBack = true;  // marks "written this step" until the second pass
    }
    // The second pass places triggers from the body's pose and their offsets, then records
    // versions once all nodes are written. NodeWritten also clears the writeBack marks.
    for (Rigidbody* b : bodies_.Bodies()) {
        auto& rt = *b->rt_;
        if (!rt.writeBack) continue;
        const btTransform& t = rt.body->getWorldTransform();
        for (Collider* tr : rt.triggers) {
            auto& trt = *tr->rt_;
            if (!trt.inWorld) continue;
            trt.object->setWorldTransform(t * trt.offset);
            world_.updateSingleAabb(trt.object.get());
        }
        BodyRegistry::NodeWritten(*b);
    }
}

}  // namespace engine::detail
