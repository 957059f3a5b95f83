/*
 * Holds the collider pairs that must not collide and translates them into pairs of Bullet objects.
 * Set and Forget edit the collider pairs and mark the translation stale; Refresh rebuilds it from
 * whatever objects the colliders have at that time.
 */
#include "engine/physics/detail/IgnoreSet.h"

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

namespace {
// Puts both orders of a pair under one key, so Set(b, a, true) after Set(a, b, true) changes
// nothing and returns false. std::less orders unrelated pointers, which plain < does not
// guarantee.
std::pair<const Collider*, const Collider*> PairOf(const Collider& a, const Collider& b) {
    return std::less<const Collider*>()(&a, &b) ? std::pair(&a, &b) : std::pair(&b, &a);
}
}  // namespace

bool IgnoreSet::Set(const Collider& a, const Collider& b, bool ignore) {
    const auto key = PairOf(a, b);
    const auto at = std::find(pairs_.begin(), pairs_.end(), key);
    if (ignore == (at != pairs_.end())) return false;
    if (ignore) {
        pairs_.push_back(key);
    } else {
        pairs_.erase(at);
    }
    stale_ = true;
    return true;
}

bool IgnoreSet::Has(const Collider& a, const Collider& b) const {
    return std::find(pairs_.begin(), pairs_.end(), PairOf(a, b)) != pairs_.end();
}

// Must run before `c` is destroyed, because Refresh dereferences every stored pointer.
void IgnoreSet::Forget(const Collider& c) {
    if (pairs_.empty()) return;
    std::erase_if(pairs_, [&c](const auto& p) { return p.first == &c || p.second == &c; });
    stale_ = true;
}

btCollisionObject* IgnoreSet::ObjectOf(const Collider& c) {
    if (!c.rt_ || !c.rt_->registered) return nullptr;
    if (c.rt_->object) return c.rt_->object.get();  // static, or a trigger that follows a body
    if (Rigidbody* b = c.rt_->body) return b->rt_->body.get();
    return nullptr;
}

void IgnoreSet::Refresh(btCollisionWorld& world) {
    stale_ = false;
    objects_.clear();
    btOverlappingPairCache& cache = *world.getPairCache();
    for (const auto& [a, b] : pairs_) {
        btCollisionObject* oa = ObjectOf(*a);
        btCollisionObject* ob = ObjectOf(*b);
        // Two solids of one body share its object, so there is no object pair to record.
        if (!oa || !ob || oa == ob) continue;
        objects_.push_back(KeyOf(oa, ob));
        // A pair that touched keeps its old contact points until it is collided again,
        // which it never will be: drop them now.
        btBroadphaseProxy* pa = oa->getBroadphaseHandle();
        btBroadphaseProxy* pb = ob->getBroadphaseHandle();
        // An object outside the broadphase has no cached contacts to drop, but its key above is
        // kept.
        if (!pa || !pb) continue;
        if (btBroadphasePair* pair = cache.findPair(pa, pb))
            cache.cleanOverlappingPair(*pair, world.getDispatcher());
    }
    std::sort(objects_.begin(), objects_.end());
    // Two solids of one body that both ignore the same wall give equal keys; sorting puts them
    // side by side and one remains.
    objects_.erase(std::unique(objects_.begin(), objects_.end()), objects_.end());
}

}  // namespace engine::detail
