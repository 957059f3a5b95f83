#pragma once
// The world's queries: every collider a ray meets, and every collider touching a ball.
// Each first takes in what moved (BodySync), so it sees every move made so far in the
// frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

class btDiscreteDynamicsWorld;

namespace engine {
class Collider;
struct RaycastHit;
}  // namespace engine

namespace engine::detail {

class BodySync;

class WorldQueries {
public:
    WorldQueries(btDiscreteDynamicsWorld& world, BodySync& sync) : world_(world), sync_(sync) {}
    WorldQueries(const WorldQueries&) = delete;
    WorldQueries& operator=(const WorldQueries&) = delete;

    // See PhysicsWorld::RaycastAll and PhysicsWorld::OverlapSphere.
    size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                      bool hitTriggers);
    size_t OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out);

private:
    btDiscreteDynamicsWorld& world_;
    BodySync& sync_;
    uint32_t stamp_ = 0;  // marks the colliders one ball query found
};

}  // namespace engine::detail
