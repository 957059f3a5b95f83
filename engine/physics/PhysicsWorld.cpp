/*
 * Owns Bullet's world and the helpers around it, and fixes the order in which they run. Colliders,
 * bodies and ragdoll joints join, leave and report changes through thin forwards to those helpers.
 * Each physics phase runs Step, which takes in node changes, damps velocities, steps Bullet,
 * writes poses back and sends callbacks last. Queries go through a helper that shares the same
 * pose sync. The set of ignored pairs is read by Bullet's dispatcher during the step, so it has to
 * outlive Bullet's objects.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

PhysicsWorld& Scene::Physics() {
    return Service<PhysicsWorld>();
}

SceneObject& Collision::Object() const {
    return collider->Object();
}

namespace {
// Surfaces with 0.6 and 0.2 meet with 0.4. Bullet's default would multiply them instead.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
}  // namespace

// Leaves out the pairs of objects whose colliders ignore each other.
class IgnoringDispatcher final : public btCollisionDispatcher {
public:
    IgnoringDispatcher(btCollisionConfiguration* config, const detail::IgnoreSet& ignores)
        : btCollisionDispatcher(config), ignores_(ignores) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Bullet's own refusal stands. The ignore set can only take further pairs away, never
        // bring one back.
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        return !ignores_.Separates(a, b);
    }

private:
    const detail::IgnoreSet& ignores_;
};

// Bullet's parts, destroyed world first.
struct PhysicsWorldBullet {
    explicit PhysicsWorldBullet(const detail::IgnoreSet& ignores) : dispatcher(&config, ignores) {}
    // Member order matters: the dispatcher keeps a pointer to config, and the world keeps pointers
    // to all four parts above it. Members are destroyed in reverse, so the world goes while they
    // still exist.
    btDefaultCollisionConfiguration config;
    IgnoringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// Members are built in the order the header declares them, not the order written here. Moving a
// declaration there could hand a helper a reference to something not yet built, such as world_
// before bullet_.
PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      bullet_(std::make_unique<PhysicsWorldBullet>(ignores_)),
      world_(&bullet_->world),
      contacts_(scene),
      joints_(*world_),
      builder_(*world_),
      bodies_(*this, *world_, builder_, joints_, ignores_, contacts_),
      sync_(*world_, bodies_, builder_, contacts_),
      queries_(*world_, sync_) {
    world_->setGravity(ToBt(gravity_));
    // Surfaces in contact average their friction and bounciness.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    scene_.AddPhaseHook(FramePhase::PhysicsStep, this);
}

PhysicsWorld::~PhysicsWorld() {
    scene_.RemovePhaseHook(this);
    // Components have to leave before the world goes, since they hold a plain pointer to it.
    ORB_ASSERT(bodies_.Empty() && ignores_.Count() == 0, "physics components outlived their world");
    joints_.RemoveAll();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    for (Rigidbody* b : bodies_.Bodies()) {
        btRigidBody& r = *b->rt_->body;
        if (b->useGravity_ && !b->isKinematic_) {
            r.setGravity(ToBt(gravity));
            // A sleeping body would otherwise go on resting, for instance on a floor that the new
            // gravity pulls it away from.
            r.activate(true);
        }
    }
}

size_t PhysicsWorld::CollisionObjectCount() const {
    return size_t(world_->getNumCollisionObjects());
}
size_t PhysicsWorld::ConstraintCount() const {
    return size_t(world_->getNumConstraints());
}
size_t PhysicsWorld::TouchingPairCount() const {
    return contacts_.TouchingPairCount();
}

// ---- components joining and leaving -------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    bodies_.AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) {
    bodies_.RemoveCollider(c);
}
void PhysicsWorld::ColliderDestroyed(Collider& c) {
    // This also runs for a collider that never joined, because IgnoreCollision gives it a world
    // pointer, so the removal has to accept one. Its ignored pairs are dropped afterwards.
    bodies_.RemoveCollider(c);
    ignores_.Forget(c);
}
void PhysicsWorld::ColliderChanged(Collider& c) {
    bodies_.ColliderChanged(c);
}
void PhysicsWorld::AddBody(Rigidbody& b) {
    bodies_.AddBody(b);
}
void PhysicsWorld::RemoveBody(Rigidbody& b) {
    bodies_.RemoveBody(b);
}
void PhysicsWorld::BodyChanged(Rigidbody& b, bool rebuild) {
    bodies_.BodyChanged(b, rebuild);
}
void PhysicsWorld::NodeWritten(Rigidbody& b) {
    detail::BodyRegistry::NodeWritten(b);
}
void PhysicsWorld::AddJoint(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b, Ragdoll& owner) {
    joints_.Add(joint, a, b, owner);
}
void PhysicsWorld::RemoveJoint(btTypedConstraint& joint) {
    joints_.Remove(joint);
}
void PhysicsWorld::ReserveJoints(size_t add, size_t drop) {
    joints_.Reserve(add, drop);
}

// ---- ignored pairs ------------------------------------------------------------------

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    // Both colliders are checked before the set is touched, so a throw leaves the pairs as they
    // were.
    for (const Collider* c : {&a, &b}) {
        if (!c->InScene() || &c->Scene() != &scene_)
            throw std::logic_error("IgnoreCollision: a collider outside this world's scene");
    }
    if (&a == &b) return;
    if (!ignores_.Set(a, b, ignore) || !ignore) return;
    // The destructor tells this world, also when the collider never joined it.
    for (const Collider* c : {&a, &b}) const_cast<Collider*>(c)->world_ = this;
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return ignores_.Has(a, b);
}

// ---- the step -----------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    sync_.SyncTransforms();
}

void PhysicsWorld::RunPhase(FramePhase phase, float dt) {
    if (phase == FramePhase::PhysicsStep) Step(dt);
}

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    sync_.SyncTransforms();
    DampVelocities(dt);
    // Comes after the sync, which can change what is in the world, and before Bullet asks the
    // dispatcher about pairs.
    if (ignores_.Stale()) ignores_.Refresh(*world_);
    // Zero substeps makes Bullet advance by the whole dt in one go, with no leftover time carried
    // over or interpolated. The caller's dt is therefore the real step length.
    world_->stepSimulation(dt, 0);
    sync_.WriteBack();
    contacts_.Collect(*world_->getDispatcher());
    // Sent last because callbacks may destroy or move anything. By now Bullet has finished its
    // step and the nodes have their new poses.
    contacts_.Dispatch();
}

void PhysicsWorld::DampVelocities(float dt) {
    for (Rigidbody* b : bodies_.Bodies()) {
        auto& rt = *b->rt_;
        btRigidBody& body = *rt.body;
        btVector3 v = body.getLinearVelocity();
        // Recorded before drag and before the skip below, so kinematic and sleeping bodies get a
        // value too.
        rt.preStepVelocity = FromBt(v);
        if (b->isKinematic_ || !body.isActive()) continue;
        // Linear falloff per step: a drag of 2 at 0.02 s keeps 0.96 of the velocity. A drag of 60
        // would give -0.2 and reverse the motion, so the factor stops at 0.
        const float keep = std::max(0.0f, 1.0f - b->drag * dt);
        const float keepAngular = std::max(0.0f, 1.0f - b->angularDrag * dt);
        if (keep != 1.0f) body.setLinearVelocity(v * keep);
        if (keepAngular != 1.0f) body.setAngularVelocity(body.getAngularVelocity() * keepAngular);
        if (Any(b->constraints_)) {
            // Reads the velocity again because v is from before the drag. The factor multiplies
            // axis by axis, so (3, 1, 0) with Y locked, factor (1, 0, 1), becomes (3, 0, 0).
            // Bullet applies the factor to forces and impulses, which would leave a velocity
            // already set on a locked axis.
            body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        }
    }
}

// ---- queries ------------------------------------------------------------------------

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 bool hitTriggers) {
    // Builds a new vector on each call. Code that queries every frame can reuse its own through
    // the overload below.
    std::vector<RaycastHit> hits;
    queries_.RaycastAll(origin, direction, maxDistance, hits, hitTriggers);
    return hits;
}

size_t PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                                bool hitTriggers) {
    return queries_.RaycastAll(origin, direction, maxDistance, out, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius) {
    std::vector<Collider*> found;
    queries_.OverlapSphere(center, radius, found);
    return found;
}

size_t PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) {
    return queries_.OverlapSphere(center, radius, out);
}

}  // namespace engine
