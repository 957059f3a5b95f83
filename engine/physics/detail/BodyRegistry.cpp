/*
 * Tracks the registered bodies and colliders and gives each collider to the nearest registered
 * body at or above it. Adding, removing or changing a component goes through Attach and Detach,
 * which keep the body's part lists, the statics and the dirty queues in step. These calls mostly
 * just queue work; Flush hands it to the builder and then sorts the bodies by depth. Detaching a
 * solid acts at once, though: its body leaves the world and waits for the next Flush to return.
 */
#include "engine/physics/detail/BodyRegistry.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodyBuilder.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/IgnoreSet.h"
#include "engine/physics/detail/JointList.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

namespace {
// Parts of an object's subtree on their way out (destroyed, deactivated, disabled).
bool GoingAway(const Collider& c) {
    if (c.Dead() || !c.Enabled()) return true;
    for (const SceneObject* o = &c.Object(); o; o = o->Parent())
        if (o->Destroyed() || !o->ActiveSelf()) return true;
    return false;
}

int DepthOf(const SceneNode& n) {
    int d = 0;
    for (const SceneNode* p = n.Parent(); p; p = p->Parent()) ++d;
    return d;
}
}  // namespace

BodyRegistry::BodyRegistry(PhysicsWorld& owner, btDiscreteDynamicsWorld& world, BodyBuilder& builder,
                           JointList& joints, IgnoreSet& ignores, ContactTracker& contacts)
    : owner_(owner),
      world_(world),
      builder_(builder),
      joints_(joints),
      ignores_(ignores),
      contacts_(contacts) {}

// Climbs from the collider's own object, so the nearest body wins. Unregistered bodies are passed
// over, which is why AddBody sets `registered` and RemoveBody clears it before they hand colliders
// around.
Rigidbody* BodyRegistry::FindBodyFor(const Collider& c, const Rigidbody* skip) const {
    for (const SceneObject* o = &c.Object(); o; o = o->Parent()) {
        for (const auto& comp : o->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb || rb == skip || rb->Dead() || rb->world_ != &owner_) continue;
            if (rb->rt_ && rb->rt_->registered) return rb;
        }
    }
    return nullptr;
}

void BodyRegistry::AddCollider(Collider& c) {
    if (!c.rt_) c.rt_.Emplace();
    auto& rt = *c.rt_;
    if (rt.registered) return;
    c.world_ = &owner_;
    rt.node = &c.Node();
    rt.registered = true;
    // Every registration takes a fresh id, so a collider that leaves and returns gets a higher one
    // than before.
    rt.id = nextColliderId_++;
    colliders_.push_back(&c);
    Attach(c, nullptr);
}

// Expects a collider without a body or object, as after Detach or on first registration.
void BodyRegistry::Attach(Collider& c, Rigidbody* skip) {
    auto& rt = *c.rt_;
    ignores_.MarkStale();
    Rigidbody* body = FindBodyFor(c, skip);
    rt.body = body;
    if (body) {
        auto& brt = *body->rt_;
        (c.isTrigger_ ? brt.triggers : brt.solids).push_back(&c);
        BodyChanged(*body, true);
    } else if (!rt.queued) {
        rt.queued = true;
        dirtyColliders_.push_back(&c);
    }
}

void BodyRegistry::Detach(Collider& c) {
    auto& rt = *c.rt_;
    ignores_.MarkStale();
    // Read before rt.body and rt.inWorld are cleared below. A trigger of a body can be in the
    // world too, but is not in statics_.
    const bool listedStatic = !rt.body && rt.inWorld;
    if (rt.body) {
        Rigidbody& body = *rt.body;
        auto& brt = *body.rt_;
        bool solid = std::find(brt.solids.begin(), brt.solids.end(), &c) != brt.solids.end();
        std::erase(brt.solids, &c);
        std::erase(brt.triggers, &c);
        if (solid) {
            // The body's shape holds this collider's shape: out of the world until rebuilt.
            builder_.TakeOut(body);
            brt.body->setCollisionShape(&brt.empty);
        }
        BodyChanged(body, true);
        rt.body = nullptr;
    }
    if (rt.object) {
        // The world holds a plain pointer to the object, so it must let go before reset destroys
        // it.
        if (rt.inWorld) world_.removeCollisionObject(rt.object.get());
        rt.object.reset();
    }
    if (listedStatic) std::erase(statics_, &c);
    rt.inWorld = false;
    if (rt.queued) {
        std::erase(dirtyColliders_, &c);
        rt.queued = false;
    }
}

void BodyRegistry::RemoveCollider(Collider& c) {
    if (!c.rt_ || !c.rt_->registered) return;
    // Touching bodies are woken while their contacts are still recorded. The exits go out last, so
    // their callbacks find the collider already off the registry's lists.
    contacts_.WakeTouching(c);
    Detach(c);
    c.rt_->registered = false;
    std::erase(colliders_, &c);
    contacts_.EndContacts(c);
}

void BodyRegistry::ColliderChanged(Collider& c) {
    if (!c.rt_ || !c.rt_->registered) {
        if (c.rt_) c.rt_->shape.reset();
        return;
    }
    // Detach comes before the shape is freed, because the body's shape or the static's object may
    // still use it. Attach then reads the trigger flag anew.
    Detach(c);
    c.rt_->shape.reset();
    Attach(c, nullptr);
}

void BodyRegistry::AddBody(Rigidbody& b) {
    if (!b.rt_) b.rt_.Emplace();
    auto& rt = *b.rt_;
    if (rt.registered) return;
    b.world_ = &owner_;
    rt.node = &b.Node();
    // The Bullet body survives RemoveBody, so the component's stored velocities are applied just
    // once, when it is first made. The empty shape stands in until the queued build.
    if (!rt.body) {
        btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, &rt.empty, btVector3(0, 0, 0));
        rt.body = std::make_unique<btRigidBody>(info);
        rt.body->setUserPointer(&b);
        rt.body->setUserIndex(int(ObjectKind::Body));
        rt.body->setLinearVelocity(ToBt(b.velocity_));
        rt.body->setAngularVelocity(ToBt(b.angularVelocity_));
    }
    rt.registered = true;
    bodies_.push_back(&b);
    bodyOrderDirty_ = true;
    BodyChanged(b, true);
    // Colliders below that were static or part of a body further up now belong here.
    // Room for all of them, disabled ones too: parts enabled later (a ragdoll going
    // limp) join without growing the lists.
    const std::vector<Collider*> below = b.Object().GetComponentsInChildren<Collider>(true);
    rt.solids.reserve(below.size());
    rt.triggers.reserve(below.size());
    for (Collider* c : below) {
        if (!c->rt_ || !c->rt_->registered || c->rt_->body == &b) continue;
        // With a body on the root and `b` new on the arm, a hand collider moves from the root's
        // body to `b`; if the hand has a registered body of its own, the collider stays there.
        if (FindBodyFor(*c, nullptr) != &b) continue;
        Detach(*c);
        Attach(*c, nullptr);
    }
}

void BodyRegistry::RemoveBody(Rigidbody& b) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    joints_.RemoveOf(b);
    builder_.TakeOut(b);
    // Cleared before the parts are detached, so that the BodyChanged call inside Detach cannot
    // queue this body again.
    rt.registered = false;
    std::erase(bodies_, &b);
    // Its colliders go to the next body up, or become static, unless they are leaving too.
    std::vector<Collider*> parts = rt.solids;
    // A copy, since Detach erases from the very lists being walked.
    parts.insert(parts.end(), rt.triggers.begin(), rt.triggers.end());
    for (Collider* c : parts) {
        contacts_.WakeTouching(*c);
        Detach(*c);
        if (!GoingAway(*c)) Attach(*c, &b);
    }
    rt.solids.clear();
    rt.triggers.clear();
    if (rt.queued) {
        std::erase(dirtyBodies_, &b);
        rt.queued = false;
    }
    // The Bullet body lives on, so it is pointed at the empty shape before the compound is freed.
    rt.body->setCollisionShape(&rt.empty);
    rt.compound.reset();
}

void BodyRegistry::BodyChanged(Rigidbody& b, bool rebuild) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    // Light changes reach a body in the world at once; one outside it is queued even without
    // `rebuild`, as it needs a build to enter.
    if (!rebuild && rt.inWorld) {
        b.ApplyFactors();
        return;
    }
    if (!rt.queued) {
        rt.queued = true;
        dirtyBodies_.push_back(&b);
    }
}

void BodyRegistry::NodeWritten(Rigidbody& b) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    rt.nodeVersion = b.Node().WorldVersion();
    rt.writeBack = false;
    // The colliders' versions are recorded along with the body's, or the next sync would take
    // nodes carried along by this write for colliders moved against their body.
    for (Collider* c : rt.solids) c->rt_->nodeVersion = c->Node().WorldVersion();
    for (Collider* c : rt.triggers) c->rt_->nodeVersion = c->Node().WorldVersion();
}

void BodyRegistry::Flush() {
    // Rebuilding may queue nothing new; walk by index all the same.
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
        Rigidbody* b = dirtyBodies_[i];
        // Cleared before the build, so a change made during it can queue the body again; the entry
        // lands at the end, where this loop still reaches it.
        b->rt_->queued = false;
        if (b->rt_->registered) builder_.Build(*b);
    }
    dirtyBodies_.clear();
    for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
        Collider* c = dirtyColliders_[i];
        c->rt_->queued = false;
        if (c->rt_->registered && !c->rt_->body) PlaceStatic(*c);
    }
    dirtyColliders_.clear();
    if (bodyOrderDirty_) {
        for (Rigidbody* b : bodies_) b->rt_->depth = DepthOf(b->Node());
        // Depths 0, 2, 1, 1 become 0, 1, 1, 2, and bodies of equal depth keep their order. Removal
        // erases in place, so it needs no new sort.
        std::stable_sort(bodies_.begin(), bodies_.end(), [](const Rigidbody* x, const Rigidbody* y) {
            return x->rt_->depth < y->rt_->depth;
        });
        bodyOrderDirty_ = false;
    }
}

void BodyRegistry::PlaceStatic(Collider& c) {
    // statics_ keeps its order while a static is replaced in the world.
    const bool listed = c.rt_->inWorld;
    // `listed` is read first because the build changes inWorld. A static that no longer makes a
    // shape drops off the list, and one placed for the first time joins at the end.
    const bool placed = builder_.PlaceStatic(c);
    if (listed && !placed) std::erase(statics_, &c);
    if (!listed && placed) statics_.push_back(&c);
}

}  // namespace engine::detail
