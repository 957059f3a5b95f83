#pragma once
// The pairs of colliders that never meet, and the pairs of Bullet objects they stand for.
// The dispatcher asks `Separates` of every pair Bullet is about to collide (in the narrow
// phase and in the sweeps of fast bodies alike). The objects are worked out again before a
// step once a collider has joined or left a body or the world (`MarkStale`).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class btCollisionObject;
class btCollisionWorld;

namespace engine {
class Collider;
}  // namespace engine

namespace engine::detail {

class IgnoreSet {
public:
    // Whether `a` and `b` ignore each other from now on; false when that was so already.
    bool Set(const Collider& a, const Collider& b, bool ignore);
    bool Has(const Collider& a, const Collider& b) const;
    // `c` is destroyed: its pairs go.
    void Forget(const Collider& c);
    size_t Count() const { return pairs_.size(); }

    // A collider joined or left a body or the world.
    void MarkStale() { stale_ = true; }
    bool Stale() const { return stale_; }
    // Works out the Bullet objects of every pair again, and drops the contact points of
    // those that touched.
    void Refresh(btCollisionWorld& world);

    bool Separates(const btCollisionObject* a, const btCollisionObject* b) const {
        return !objects_.empty() && std::binary_search(objects_.begin(), objects_.end(), KeyOf(a, b));
    }

private:
    using ObjectKey = std::pair<uintptr_t, uintptr_t>;
    static ObjectKey KeyOf(const btCollisionObject* a, const btCollisionObject* b) {
        const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? ObjectKey(x, y) : ObjectKey(y, x);
    }
    // The object that stands for `c` in the world, or nullptr.
    static btCollisionObject* ObjectOf(const Collider& c);

    // Each pair once, lower address first.
    std::vector<std::pair<const Collider*, const Collider*>> pairs_;
    std::vector<ObjectKey> objects_;  // sorted
    bool stale_ = false;
};

}  // namespace engine::detail
