/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks on components. Collect
 * builds a sorted list of touching pairs, compares it with the list of the step before and queues
 * events; Dispatch then sends them, so it has to follow Collect. EndContacts cuts in when a
 * collider leaves, even from inside a callback, and sends the exits at once. Queued events hold
 * indices into the pair and exit lists, so ended pairs are only marked during dispatch and removed
 * afterwards.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

namespace {
// Points closer than this count as touching (Bullet keeps points a little longer).
constexpr float TOUCH_DISTANCE = 0.001f;

// The values index the callback name tables in DeliverSide, so both must keep the same order.
enum EventType : int { Enter = 0, Stay = 1, Exit = 2 };
}  // namespace

// A touching pair of colliders; `a` has the lower id. Contact normals point towards a.
struct ContactTracker::Pair {
    // Collider ids, lower first, form the key. Sorting by id instead of by address keeps the order
    // of events independent of memory layout.
    uint64_t lo = 0, hi = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    // The pair's range in the point list; a trigger pair has no points and a count of 0.
    uint32_t first = 0, count = 0;
    bool trigger = false;
    // EndContacts sends an exit for a current pair only if this is set, so nobody hears the end of
    // a contact whose start was never told.
    bool announced = false;  // its enter was sent
    bool live = true;        // false once one side left the world
    bool SameKey(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

static_assert(MANIFOLD_CACHE_SIZE <= 4, "a manifold holds more points than the tracker measures");

struct ContactTracker::Event {
    uint32_t index;  // into pairs_ (enter, stay) or exits_ (exit)
    uint8_t type;
    bool trigger;
};

ContactTracker::ContactTracker(Scene& scene) : scene_(scene) {}
ContactTracker::~ContactTracker() = default;

size_t ContactTracker::TouchingPairCount() const {
    return pairs_.size();
}

void ContactTracker::EndContacts(const Collider& c) {
    // Counts nested calls: an exit callback may take out another collider and come back here. Only
    // the outermost call compacts, and not while Dispatch is using indices into the list.
    ++removalDepth_;
    // Its contacts end now, while both colliders still exist.
    std::vector<Pair> ending;
    for (Pair& p : pairs_) {
        if (!p.live || (p.a != &c && p.b != &c)) continue;
        // Marked before anything is delivered, so a nested call does not find the pair again and
        // send its exit twice. Deliver works on copies for the same reason: the lists may change
        // under it.
        p.live = false;
        pairsNeedCompact_ = true;
        if (p.announced) ending.push_back(p);
    }
    // Exits still waiting in the queue are sent now, while the collider exists. Dispatch marks
    // those it has handled as not live, so they are passed over here.
    if (dispatching_) {
        for (Pair& p : exits_) {
            if (!p.live || (p.a != &c && p.b != &c)) continue;
            p.live = false;
            ending.push_back(p);
        }
    }
    for (const Pair& p : ending) Deliver(p, Exit, true);
    if (--removalDepth_ == 0 && !dispatching_) CompactPairs();
}

void ContactTracker::CompactPairs() {
    if (!pairsNeedCompact_) return;
    // Points stay where they are; only the list of pairs shrinks.
    std::erase_if(pairs_, [](const Pair& p) { return !p.live; });
    pairsNeedCompact_ = false;
}

// Bodies resting on a collider that goes away would otherwise sleep on in mid-air. It has to run
// before EndContacts for the same collider, which leaves no live pairs to find.
void ContactTracker::WakeTouching(const Collider& c) const {
    for (const Pair& p : pairs_) {
        if (!p.live || (p.a != &c && p.b != &c)) continue;
        const Collider* other = p.a == &c ? p.b : p.a;
        if (Rigidbody* rb = other->rt_->body) rb->WakeUp();
    }
}

// The user index tells what the user pointer holds: a Rigidbody for a body, a Collider for a
// static or trigger object. For a compound the child index picks the collider, so solids must be
// in the order of the compound's children.
Collider* ContactTracker::ColliderOf(const btCollisionObject* object, int childIndex) {
    switch (ObjectKind(object->getUserIndex())) {
        case ObjectKind::Body: {
            auto* b = static_cast<Rigidbody*>(object->getUserPointer());
            const auto& solids = b->rt_->solids;
            if (b->rt_->usesCompound) {
                return childIndex >= 0 && size_t(childIndex) < solids.size() ? solids[size_t(childIndex)]
                                                                             : nullptr;
            }
            return solids.empty() ? nullptr : solids.front();
        }
        case ObjectKind::Static:
        case ObjectKind::Trigger:
            return static_cast<Collider*>(object->getUserPointer());
        default:
            return nullptr;
    }
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    building_.clear();
    buildingPoints_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& man = *dispatcher.getManifoldByIndexInternal(m);
        const int n = man.getNumContacts();
        // Bullet keeps a manifold while the bounding boxes overlap, even with no contact point in
        // it.
        if (n == 0) continue;
        // Bullet measured the points before the bodies moved; measure them again where
        // the bodies are now.
        const btTransform& t0 = man.getBody0()->getWorldTransform();
        const btTransform& t1 = man.getBody1()->getWorldTransform();
        int touchingCount = 0;
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& pt = man.getContactPoint(i);
            const btVector3 onA = t0 * pt.m_localPointA;
            const btVector3 onB = t1 * pt.m_localPointB;
            // Positive when apart, negative when overlapping. With normal (0, 1, 0), onA at height
            // 0.0005 and onB at 0 the result is 0.0005, which is below the limit and counts; 0.01
            // counts only if an impulse was applied.
            const float separation = (onA - onB).dot(pt.m_normalWorldOnB);
            // A bounce within the step leaves them apart again, yet they met.
            if (separation >= TOUCH_DISTANCE && !(pt.getAppliedImpulse() > 0)) continue;
            touching_[touchingCount++] = {i, separation, FromBt((onA + onB) * 0.5f)};
        }
        if (touchingCount == 0) continue;
        const btManifoldPoint& first = man.getContactPoint(touching_[0].index);
        Collider* c0 = ColliderOf(man.getBody0(), first.m_index0);
        Collider* c1 = ColliderOf(man.getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        Rigidbody* b0 = c0->rt_->body;
        Rigidbody* b1 = c1->rt_->body;
        // Two colliders of one body move together and are not a contact.
        if (b0 && b0 == b1) continue;
        const bool trigger = c0->isTrigger_ || c1->isTrigger_;
        // A trigger pair needs a body on at least one side, of either kind. A solid pair needs a
        // dynamic one, so a kinematic door against a static wall reports nothing.
        if (trigger ? (!b0 && !b1) : !((b0 && !b0->isKinematic_) || (b1 && !b1->isKinematic_))) continue;

        Pair p;
        const bool zeroIsA = c0->rt_->id < c1->rt_->id;
        p.a = zeroIsA ? c0 : c1;
        p.b = zeroIsA ? c1 : c0;
        p.lo = p.a->rt_->id;
        p.hi = p.b->rt_->id;
        p.trigger = trigger;
        p.first = uint32_t(buildingPoints_.size());
        if (!trigger) {
            for (int i = 0; i < touchingCount; ++i) {
                const btManifoldPoint& pt = man.getContactPoint(touching_[i].index);
                ContactPoint cp;
                cp.point = touching_[i].point;
                // Bullet's normal points from body 1 towards body 0.
                const Vec3 normal = FromBt(pt.m_normalWorldOnB);
                // The stored normal points towards a. If body 0 has id 7 and body 1 has id 3, a is
                // body 1's collider and the normal is turned round.
                cp.normal = zeroIsA ? normal : -normal;
                cp.separation = touching_[i].separation;
                cp.thisCollider = p.a;
                cp.otherCollider = p.b;
                buildingPoints_.push_back(cp);
            }
        }
        p.count = uint32_t(buildingPoints_.size()) - p.first;
        building_.push_back(p);
    }
    // Both the merging of equal neighbours and the walk against the old list rely on this order.
    std::sort(building_.begin(), building_.end());

    // Merge manifolds of the same pair, with their points side by side.
    merged_.clear();
    mergedPoints_.clear();
    // Two manifolds of one pair with 2 and 3 points become a single pair with 5, so its callbacks
    // run once per step.
    for (size_t i = 0; i < building_.size();) {
        Pair pair = building_[i];
        pair.first = uint32_t(mergedPoints_.size());
        size_t j = i;
        for (; j < building_.size() && building_[j].SameKey(pair); ++j) {
            const Pair& part = building_[j];
            mergedPoints_.insert(mergedPoints_.end(), buildingPoints_.begin() + part.first,
                                 buildingPoints_.begin() + part.first + part.count);
        }
        pair.count = uint32_t(mergedPoints_.size()) - pair.first;
        pair.announced = false;
        pair.live = true;
        merged_.push_back(pair);
        i = j;
    }

    // Against the pairs of the last step: new ones enter, kept ones stay, gone ones exit.
    exits_.clear();
    events_.clear();
    const std::vector<Pair>& old = pairs_;
    size_t o = 0, k = 0;
    // Walks both sorted lists side by side. Old pairs 1-2 and 1-5 against new pairs 1-5 and 2-3
    // give an exit for 1-2, a stay for 1-5 and an enter for 2-3.
    while (o < old.size() || k < merged_.size()) {
        // EndContacts has dealt with this pair already. If the two touch again, the new pair finds
        // no partner and enters afresh.
        if (o < old.size() && !old[o].live) {
            ++o;
        } else if (k >= merged_.size() || (o < old.size() && old[o] < merged_[k])) {
            exits_.push_back(old[o++]);
        } else if (o >= old.size() || merged_[k] < old[o]) {
            events_.push_back({uint32_t(k), Enter, merged_[k].trigger});
            ++k;
        } else {
            if (old[o].trigger == merged_[k].trigger) {
                merged_[k].announced = old[o].announced;
                events_.push_back({uint32_t(k), Stay, merged_[k].trigger});
            } else {
                // A trigger became solid or the other way round.
                exits_.push_back(old[o]);
                events_.push_back({uint32_t(k), Enter, merged_[k].trigger});
            }
            ++o;
            ++k;
        }
    }
    // From here the queued indices of enters and stays refer to pairs_. The points have to be
    // swapped along, since each pair stores its range in them.
    pairs_.swap(merged_);
    points_.swap(mergedPoints_);
    pairsNeedCompact_ = false;
    // Added last, so within each pass of Dispatch the exits follow the enters and stays.
    for (size_t i = 0; i < exits_.size(); ++i) events_.push_back({uint32_t(i), Exit, exits_[i].trigger});
}

void ContactTracker::Dispatch() {
    if (events_.empty()) return;
    dispatching_ = true;
    // Triggers first, then contacts.
    for (int pass = 0; pass < 2; ++pass) {
        const bool triggers = pass == 0;
        for (size_t i = 0; i < events_.size(); ++i) {
            const Event e = events_[i];
            if (e.trigger != triggers) continue;
            if (e.type == Exit) {
                Pair& p = exits_[e.index];
                if (!p.live) continue;
                // Cleared before the callbacks run, so that removing a collider inside one does
                // not send this exit again.
                p.live = false;
                Deliver(p, Exit, false);
            } else {
                Pair& p = pairs_[e.index];
                if (!p.live) continue;
                // A collider destroyed this frame hears and causes nothing more but its exit.
                if (p.a->Dead() || p.b->Dead()) continue;
                // Set before the callbacks run: if one of them removes a collider, EndContacts
                // sees that the enter went out and sends the matching exit.
                p.announced = true;
                Deliver(p, e.type, false);
            }
        }
    }
    dispatching_ = false;
    exits_.clear();
    events_.clear();
    CompactPairs();
}

void ContactTracker::Deliver(const Pair& p, int type, bool fromRemoval) {
    Collider& a = *p.a;
    Collider& b = *p.b;
    std::span<const ContactPoint> pointsA, pointsB;
    Vec3 va{0.0f}, vb{0.0f};
    if (type != Exit && !p.trigger && !fromRemoval) {
        pointsA = std::span<const ContactPoint>(points_.data() + p.first, p.count);
        // By now the solver has changed the velocities, so the ones from before the step give the
        // speed of impact. If a falls at (0, -5, 0) onto a static b, a receives (0, 5, 0) and b
        // receives (0, -5, 0).
        if (Rigidbody* rb = a.rt_->body) va = rb->rt_->preStepVelocity;
        if (Rigidbody* rb = b.rt_->body) vb = rb->rt_->preStepVelocity;
    }
    DeliverSide(a, b, type, p.trigger, pointsA, vb - va);
    // A callback on a's side may have taken one of the two out (its exit is sent).
    if (type != Exit && (!p.live || a.Dead() || b.Dead())) return;
    // Exits carry no points, so an exit sent from within one of b's callbacks skips this block and
    // leaves the buffer b is reading untouched.
    if (!pointsA.empty()) {
        // The same points seen from b. pointsA may not be used after this.
        sidePoints_.clear();
        for (const ContactPoint& cp : pointsA) {
            ContactPoint flipped = cp;
            flipped.normal = -cp.normal;
            flipped.thisCollider = &b;
            flipped.otherCollider = &a;
            sidePoints_.push_back(flipped);
        }
        pointsB = std::span<const ContactPoint>(sidePoints_.data(), sidePoints_.size());
    }
    DeliverSide(b, a, type, p.trigger, pointsB, va - vb);
}

void ContactTracker::DeliverSide(Collider& self, Collider& other, int type, bool trigger,
                                 std::span<const ContactPoint> points, Vec3 relativeVelocity) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.rt_->body;
    collision.thisCollider = &self;
    // A view into the tracker's own buffers, which are reused; a callback that needs the points
    // later has to copy them.
    collision.contacts = points;
    collision.relativeVelocity = relativeVelocity;

    static constexpr const char* CONTACT_NAMES[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr const char* TRIGGER_NAMES[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    auto send = [&](SceneObject& o) {
        if (o.Destroyed() || !o.ActiveInHierarchy()) return;
        const auto& components = o.Components();
        // Callbacks may add components; the list is re-read each time.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* comp = components[i].get();
            if (comp->Dead() || !comp->Enabled()) continue;
            const char* name = trigger ? TRIGGER_NAMES[type] : CONTACT_NAMES[type];
            scene_.SafeCall(*comp, name, [&] {
                if (trigger) {
                    if (type == Enter)
                        comp->OnTriggerEnter(other);
                    else if (type == Stay)
                        comp->OnTriggerStay(other);
                    else
                        comp->OnTriggerExit(other);
                } else {
                    if (type == Enter)
                        comp->OnCollisionEnter(collision);
                    else if (type == Stay)
                        comp->OnCollisionStay(collision);
                    else
                        comp->OnCollisionExit(collision);
                }
            });
        }
    };
    SceneObject& own = self.Object();
    send(own);
    // The body's object hears about the contacts of colliders below it.
    if (Rigidbody* rb = self.rt_->body; rb && &rb->Object() != &own) send(rb->Object());
}

}  // namespace engine::detail
