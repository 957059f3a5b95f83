#pragma once
// The world's record of which colliders touch: after each step it reads Bullet's
// manifolds, sets them against the pairs of the step before and sends the enter, stay
// and exit callbacks (triggers first, then contacts) to both sides of each pair, and to
// the body's object where the collider sits below it.
//
// Callbacks may create, move, disable and destroy anything, this tracker's colliders
// included: a collider taken out with EndContacts hears its exits at once and nothing
// more after them.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

class btCollisionObject;
class btDispatcher;

namespace engine {
class Collider;
class Scene;
}  // namespace engine

namespace engine::detail {

class ContactTracker {
public:
    explicit ContactTracker(Scene& scene);
    ~ContactTracker();
    ContactTracker(const ContactTracker&) = delete;
    ContactTracker& operator=(const ContactTracker&) = delete;

    // Reads the touching pairs from the dispatcher's manifolds after a step and works
    // out what entered, stayed and left since the last one.
    void Collect(btDispatcher& dispatcher);
    // Sends the callbacks Collect worked out.
    void Dispatch();
    // `c` is leaving the world: its pairs end now, with their exits (both colliders
    // still exist during them).
    void EndContacts(const Collider& c);
    // Wakes the bodies touching `c` (it moves or leaves).
    void WakeTouching(const Collider& c) const;
    size_t TouchingPairCount() const;

    // The collider a Bullet object stands for (compound child `childIndex` of a body),
    // or nullptr.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);

private:
    static constexpr int MAX_MANIFOLD_POINTS = 4;  // Bullet keeps at most four per manifold
    struct Pair;
    struct Event;

    void Deliver(const Pair& p, int type, bool fromRemoval);
    void DeliverSide(Collider& self, Collider& other, int type, bool trigger,
                     std::span<const ContactPoint> points, Vec3 relativeVelocity);
    void CompactPairs();

    Scene& scene_;
    // Touching pairs after the last step, by key; contact points in points_.
    std::vector<Pair> pairs_, building_, merged_;
    std::vector<ContactPoint> points_, buildingPoints_, mergedPoints_, sidePoints_;
    struct Touching {
        int index;
        float separation;
        Vec3 point;
    };
    Touching touching_[MAX_MANIFOLD_POINTS];
    std::vector<Event> events_;
    std::vector<Pair> exits_;
    bool dispatching_ = false;
    int removalDepth_ = 0;
    bool pairsNeedCompact_ = false;
};

}  // namespace engine::detail
