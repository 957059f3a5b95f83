/*
 * Answers ray and ball queries through Bullet's callback interface. Both queries clear the
 * caller's vector, reject unusable arguments, sync the transforms and then let Bullet call a
 * collector once per hit or contact point. The collectors map a Bullet object and child index back
 * to a Collider and append to the caller's vector. Ray hits keep the order Bullet reports them in,
 * not sorted by distance.
 */
#include "engine/physics/detail/WorldQueries.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BodySync.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine::detail {

namespace {
// Rays longer than the world are cut where they leave it (plus this margin).
constexpr float RAY_WORLD_MARGIN = 1.0f;

struct RayCollector final : btCollisionWorld::RayResultCallback {
    std::vector<RaycastHit>* out;
    Vec3 origin, direction;
    float length = 0;
    bool hitTriggers = true;

    // Bullet's own group and mask filter comes first; objects flagged as giving no contact
    // response are then dropped unless triggers are wanted.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        if (hitTriggers) return true;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        // A ray that starts inside a shape does not hit it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        // For a compound shape Bullet passes the child's index in the triangle index field; -1
        // means the object has no parts to tell apart.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ContactTracker::ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        // The fraction is of the shortened ray, so `length` must be the length given to rayTest:
        // fraction 0.25 of a 40 unit ray is a distance of 10.
        hit.distance = float(r.m_hitFraction) * length;
        hit.point = origin + direction * hit.distance;
        hit.normal = glm::normalize(FromBt(n));
        hit.collider = c;
        hit.rigidbody = c->AttachedRigidbody();
        out->push_back(hit);
        return m_closestHitFraction;  // stays 1: every hit is wanted
    }
};

struct BallCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*>* out;
    uint32_t stamp = 0;
    uint32_t& (*stampOf)(Collider&);

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap between the shapes; only touching or overlapping points
        // count.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the pair in either order, so the probe's side is found first and
        // the other side's index is used.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = ContactTracker::ColliderOf(other, probeFirst ? index1 : index0);
        if (!c) return 0;
        uint32_t& s = stampOf(*c);
        // A collider can yield several contact points, or several children of one body can be hit;
        // the stamp lets each collider into the result once per query without searching the
        // vector.
        if (s == stamp) return 0;
        s = stamp;
        out->push_back(c);
        return 0;
    }
};

// Where a ray leaves a box, or a negative value when it misses it.
float RayExit(Vec3 origin, Vec3 dir, Vec3 mn, Vec3 mx) {
    // Slab test: the ray's stretch inside the box is narrowed axis by axis. From x = -5 along +x,
    // a box from -1 to 1 gives 4 to 6, so 6 is returned. As t0 starts at 0, a box wholly behind
    // the origin is a miss.
    float t0 = 0.0f, t1 = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this axis would divide by about zero; it misses unless its origin
        // already lies between the two faces.
        if (std::fabs(dir[i]) < 1e-12f) {
            if (origin[i] < mn[i] || origin[i] > mx[i]) return -1.0f;
            continue;
        }
        float a = (mn[i] - origin[i]) / dir[i];
        float b = (mx[i] - origin[i]) / dir[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1.0f;
    }
    return t1;
}
}  // namespace

size_t WorldQueries::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                                bool hitTriggers) {
    out.clear();
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return 0;
    // Must come before the broadphase bounds are read, since moved colliders can change them.
    sync_.SyncTransforms();
    const Vec3 dir = direction / len;
    btVector3 mn, mx;
    world_.getBroadphase()->getBroadphaseAabb(mn, mx);
    const float exit =
        RayExit(origin, dir, FromBt(mn) - Vec3(RAY_WORLD_MARGIN), FromBt(mx) + Vec3(RAY_WORLD_MARGIN));
    if (exit <= 0) return 0;
    const float length = std::min(maxDistance, exit);

    RayCollector cb;
    cb.out = &out;
    cb.origin = origin;
    cb.direction = dir;
    cb.length = length;
    cb.hitTriggers = hitTriggers;
    world_.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    return out.size();
}

size_t WorldQueries::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0)) return 0;
    sync_.SyncTransforms();
    // A radius of zero still gets a tiny ball, which makes the query work as a point test.
    btSphereShape ball(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    BallCollector cb;
    cb.probe = &probe;
    cb.out = &out;
    // Raised before use, so the first query has stamp 1 and differs from the 0 that colliders
    // start with.
    cb.stamp = ++stamp_;
    cb.stampOf = [](Collider& c) -> uint32_t& { return c.rt_->queryStamp; };
    world_.contactTest(&probe, cb);
    return out.size();
}

}  // namespace engine::detail
