#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

using detail::ContactTracker;
using detail::FromBt;
using detail::ObjectKind;
using detail::ToBt;

PhysicsWorld& Scene::Physics() {
    return Service<PhysicsWorld>();
}

SceneObject& Collision::Object() const {
    return collider->Object();
}

namespace {
// Rays longer than the world are cut where they leave it (plus this margin).
constexpr float RAY_WORLD_MARGIN = 1.0f;
constexpr int BODY_GROUP = btBroadphaseProxy::DefaultFilter;
constexpr int STATIC_GROUP = btBroadphaseProxy::StaticFilter;
constexpr int ALL_GROUPS = btBroadphaseProxy::AllFilter;

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

Vec3 AbsScale(const SceneNode& n) {
    return glm::abs(n.LossyScale());
}

bool SameScale(Vec3 a, Vec3 b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f)));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-7f;
}

// The collider's shape pose in the world: the node's pose with the scaled centre.
btTransform ColliderPose(const SceneNode& n, Vec3 center, Vec3 scale) {
    Quat r = n.Rotation();
    return ToBt(n.Position() + r * (center * scale), r);
}

btTransform NodePose(const SceneNode& n) {
    return ToBt(n.Position(), n.Rotation());
}

// Where a body is for its node, and the other way round: the body sits at its centre
// of mass.
btTransform BodyPose(const detail::BodyRuntime& rt, const SceneNode& n) {
    return NodePose(n) * btTransform(btQuaternion::getIdentity(), ToBt(rt.centerOfMass));
}
btTransform NodePoseOf(const detail::BodyRuntime& rt, const btTransform& body) {
    return body * btTransform(btQuaternion::getIdentity(), -ToBt(rt.centerOfMass));
}

float BoundsVolume(const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = mx - mn;
    return std::max(e.x() * e.y() * e.z(), 1e-9f);
}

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

// Leaves out the pairs of objects whose colliders ignore each other. Bullet asks for
// every pair it is about to collide, in the narrow phase and in the sweeps of fast
// bodies alike.
struct IgnoringDispatcher final : btCollisionDispatcher {
    using Key = std::pair<uintptr_t, uintptr_t>;
    std::vector<Key> ignored;  // sorted

    using btCollisionDispatcher::btCollisionDispatcher;
    static Key KeyOf(const btCollisionObject* a, const btCollisionObject* b) {
        const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? Key(x, y) : Key(y, x);
    }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        return ignored.empty() || !std::binary_search(ignored.begin(), ignored.end(), KeyOf(a, b));
    }
};

// Bullet's parts, destroyed world first.
struct PhysicsWorldBullet {
    btDefaultCollisionConfiguration config;
    IgnoringDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), bullet_(std::make_unique<PhysicsWorldBullet>()), contacts_(scene) {
    world_ = &bullet_->world;
    world_->setGravity(ToBt(gravity_));
    // Surfaces in contact average their friction and bounciness.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    scene_.AddPhaseHook(FramePhase::PhysicsStep, this);
}

PhysicsWorld::~PhysicsWorld() {
    scene_.RemovePhaseHook(this);
    ORB_ASSERT(bodies_.empty() && colliders_.empty() && ignores_.empty(),
               "physics components outlived their world");
    for (const Joint& j : joints_) world_->removeConstraint(j.joint);
    joints_.clear();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    for (Rigidbody* b : bodies_) {
        btRigidBody& r = *b->rt_->body;
        if (b->useGravity_ && !b->isKinematic_) {
            r.setGravity(ToBt(gravity));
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

// ---- joining and leaving ------------------------------------------------------------

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c, const Rigidbody* skip) const {
    for (const SceneObject* o = &c.Object(); o; o = o->Parent()) {
        for (const auto& comp : o->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb || rb == skip || rb->Dead() || rb->world_ != this) continue;
            if (rb->rt_ && rb->rt_->registered) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (!c.rt_) c.rt_.Emplace();
    auto& rt = *c.rt_;
    if (rt.registered) return;
    c.world_ = this;
    rt.node = &c.Node();
    rt.registered = true;
    rt.id = nextColliderId_++;
    colliders_.push_back(&c);
    Attach(c, nullptr);
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* skip) {
    auto& rt = *c.rt_;
    ignoresDirty_ = true;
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

void PhysicsWorld::Detach(Collider& c) {
    auto& rt = *c.rt_;
    ignoresDirty_ = true;
    const bool listedStatic = !rt.body && rt.inWorld;
    if (rt.body) {
        Rigidbody& body = *rt.body;
        auto& brt = *body.rt_;
        bool solid = std::find(brt.solids.begin(), brt.solids.end(), &c) != brt.solids.end();
        std::erase(brt.solids, &c);
        std::erase(brt.triggers, &c);
        if (solid) {
            // The body's shape holds this collider's shape: out of the world until rebuilt.
            TakeOutOfWorld(body);
            brt.body->setCollisionShape(&brt.empty);
        }
        BodyChanged(body, true);
        rt.body = nullptr;
    }
    if (rt.object) {
        if (rt.inWorld) world_->removeCollisionObject(rt.object.get());
        rt.object.reset();
    }
    if (listedStatic) std::erase(statics_, &c);
    rt.inWorld = false;
    if (rt.queued) {
        std::erase(dirtyColliders_, &c);
        rt.queued = false;
    }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.rt_ || !c.rt_->registered) return;
    contacts_.WakeTouching(c);
    Detach(c);
    c.rt_->registered = false;
    std::erase(colliders_, &c);
    contacts_.EndContacts(c);
}

void PhysicsWorld::ColliderDestroyed(Collider& c) {
    RemoveCollider(c);
    if (!ignores_.empty()) {
        std::erase_if(ignores_, [&c](const auto& p) { return p.first == &c || p.second == &c; });
        ignoresDirty_ = true;
    }
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (!c.rt_ || !c.rt_->registered) {
        if (c.rt_) c.rt_->shape.reset();
        return;
    }
    Detach(c);
    c.rt_->shape.reset();
    Attach(c, nullptr);
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (!b.rt_) b.rt_.Emplace();
    auto& rt = *b.rt_;
    if (rt.registered) return;
    b.world_ = this;
    rt.node = &b.Node();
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
        if (FindBodyFor(*c, nullptr) != &b) continue;
        Detach(*c);
        Attach(*c, nullptr);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    for (size_t i = joints_.size(); i-- > 0;) {
        if (i >= joints_.size()) continue;
        Joint j = joints_[i];
        if (j.a != &b && j.b != &b) continue;
        world_->removeConstraint(j.joint);
        joints_.erase(joints_.begin() + ptrdiff_t(i));
        j.owner->JointLost(j.joint);
    }
    TakeOutOfWorld(b);
    rt.registered = false;
    std::erase(bodies_, &b);
    // Its colliders go to the next body up, or become static, unless they are leaving too.
    std::vector<Collider*> parts = rt.solids;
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
    rt.body->setCollisionShape(&rt.empty);
    rt.compound.reset();
}

void PhysicsWorld::BodyChanged(Rigidbody& b, bool rebuild) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    if (!rebuild && rt.inWorld) {
        b.ApplyFactors();
        return;
    }
    if (!rt.queued) {
        rt.queued = true;
        dirtyBodies_.push_back(&b);
    }
}

void PhysicsWorld::TakeOutOfWorld(Rigidbody& b) {
    auto& rt = *b.rt_;
    if (rt.inWorld) {
        world_->removeRigidBody(rt.body.get());
        rt.inWorld = false;
    }
    for (Collider* t : rt.triggers) {
        auto& trt = *t->rt_;
        if (trt.inWorld) world_->removeCollisionObject(trt.object.get());
        trt.inWorld = false;
    }
}

void PhysicsWorld::AddJoint(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b, Ragdoll& owner) {
    world_->addConstraint(&joint, true);
    joints_.push_back({&joint, &a, &b, &owner});
    a.WakeUp();
    b.WakeUp();
}

void PhysicsWorld::ReserveJoints(size_t add, size_t drop) {
    jointRoom_ = jointRoom_ + add - std::min(drop, jointRoom_);
    joints_.reserve(jointRoom_);
}

void PhysicsWorld::RemoveJoint(btTypedConstraint& joint) {
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].joint != &joint) continue;
        world_->removeConstraint(&joint);
        joints_.erase(joints_.begin() + ptrdiff_t(i));
        return;
    }
}

void PhysicsWorld::NodeWritten(Rigidbody& b) {
    if (!b.rt_ || !b.rt_->registered) return;
    auto& rt = *b.rt_;
    rt.nodeVersion = b.Node().WorldVersion();
    rt.writeBack = false;
    for (Collider* c : rt.solids) c->rt_->nodeVersion = c->Node().WorldVersion();
    for (Collider* c : rt.triggers) c->rt_->nodeVersion = c->Node().WorldVersion();
}

// ---- ignored pairs -----------------------------------------------------------------

namespace {
std::pair<const Collider*, const Collider*> IgnoreKey(const Collider& a, const Collider& b) {
    return std::less<const Collider*>()(&a, &b) ? std::pair(&a, &b) : std::pair(&b, &a);
}
}  // namespace

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    for (const Collider* c : {&a, &b}) {
        if (!c->InScene() || &c->Scene() != &scene_)
            throw std::logic_error("IgnoreCollision: a collider outside this world's scene");
    }
    if (&a == &b) return;
    const auto key = IgnoreKey(a, b);
    const auto at = std::find(ignores_.begin(), ignores_.end(), key);
    if (ignore == (at != ignores_.end())) return;
    if (ignore) {
        ignores_.push_back(key);
        // The destructor tells this world, also when the collider never joined it.
        for (const Collider* c : {&a, &b}) const_cast<Collider*>(c)->world_ = this;
    } else {
        ignores_.erase(at);
    }
    ignoresDirty_ = true;
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return std::find(ignores_.begin(), ignores_.end(), IgnoreKey(a, b)) != ignores_.end();
}

btCollisionObject* PhysicsWorld::ObjectOf(const Collider& c) {
    if (!c.rt_ || !c.rt_->registered) return nullptr;
    if (c.rt_->object) return c.rt_->object.get();  // static, or a trigger that follows a body
    if (Rigidbody* b = c.rt_->body) return b->rt_->body.get();
    return nullptr;
}

void PhysicsWorld::RefreshIgnores() {
    ignoresDirty_ = false;
    auto& ignored = bullet_->dispatcher.ignored;
    ignored.clear();
    btOverlappingPairCache& cache = *world_->getPairCache();
    for (const auto& [a, b] : ignores_) {
        btCollisionObject* oa = ObjectOf(*a);
        btCollisionObject* ob = ObjectOf(*b);
        if (!oa || !ob || oa == ob) continue;
        ignored.push_back(IgnoringDispatcher::KeyOf(oa, ob));
        // A pair that touched keeps its old contact points until it is collided again,
        // which it never will be: drop them now.
        btBroadphaseProxy* pa = oa->getBroadphaseHandle();
        btBroadphaseProxy* pb = ob->getBroadphaseHandle();
        if (!pa || !pb) continue;
        if (btBroadphasePair* pair = cache.findPair(pa, pb))
            cache.cleanOverlappingPair(*pair, world_->getDispatcher());
    }
    std::sort(ignored.begin(), ignored.end());
    ignored.erase(std::unique(ignored.begin(), ignored.end()), ignored.end());
}

// ---- building -----------------------------------------------------------------------

void PhysicsWorld::Flush() {
    // Rebuilding may queue nothing new; walk by index all the same.
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
        Rigidbody* b = dirtyBodies_[i];
        b->rt_->queued = false;
        if (b->rt_->registered) BuildBody(*b);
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
        std::stable_sort(bodies_.begin(), bodies_.end(), [](const Rigidbody* x, const Rigidbody* y) {
            return x->rt_->depth < y->rt_->depth;
        });
        bodyOrderDirty_ = false;
    }
}

void PhysicsWorld::EnsureShape(Collider& c, Vec3 scale) {
    auto& rt = *c.rt_;
    if (rt.shape && SameScale(rt.builtScale, scale)) return;
    rt.shape = c.CreateShape(scale);
    rt.builtScale = scale;
}

void PhysicsWorld::BuildBody(Rigidbody& b) {
    auto& rt = *b.rt_;
    btRigidBody& body = *rt.body;
    TakeOutOfWorld(b);

    const btTransform toNode = NodePose(b.Node()).inverse();
    rt.compound.reset();
    btCollisionShape* shape = &rt.empty;
    auto shapeOf = [this](Collider& c) {
        auto& crt = *c.rt_;
        Vec3 scale = AbsScale(c.Node());
        EnsureShape(c, scale);
        crt.offset = ColliderPose(c.Node(), c.center_, scale);
        crt.nodeVersion = c.Node().WorldVersion();
        return crt.shape.get();
    };
    std::vector<Collider*>& solids = rt.solids;
    // The body turns about the centre of its parts, each weighing by its volume. A
    // collider that cannot make a shape (a flat hull) takes no part.
    size_t usable = 0;
    float volume = 0;
    btVector3 center(0, 0, 0);
    for (Collider* c : solids) {
        shapeOf(*c);
        c->rt_->offset = toNode * c->rt_->offset;
        if (!c->rt_->shape) continue;
        ++usable;
        const float v = BoundsVolume(*c->rt_->shape);
        center += c->rt_->offset.getOrigin() * v;
        volume += v;
    }
    rt.centerOfMass = volume > 0 ? FromBt(center / volume) : Vec3(0.0f);
    const btTransform toCenter(btQuaternion::getIdentity(), -ToBt(rt.centerOfMass));
    for (Collider* c : solids) c->rt_->offset = toCenter * c->rt_->offset;
    const btTransform pose = BodyPose(rt, b.Node());
    const btTransform toBody = pose.inverse();

    rt.usesCompound = false;
    if (usable == 1 && solids.size() == 1 &&
        SameTransform(solids[0]->rt_->offset, btTransform::getIdentity())) {
        shape = solids[0]->rt_->shape.get();
    } else if (usable > 0) {
        rt.compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
        for (Collider* c : solids) {
            // Keep child indices equal to positions in `solids`; a missing shape is a tiny empty one.
            btCollisionShape* s =
                c->rt_->shape ? c->rt_->shape.get() : static_cast<btCollisionShape*>(&rt.empty);
            rt.compound->addChildShape(c->rt_->offset, s);
        }
        shape = rt.compound.get();
        rt.usesCompound = true;
    }
    body.setCollisionShape(shape);

    const bool kinematic = b.isKinematic_;
    const float mass = std::max(b.mass_, 1e-4f);  // data may say 0
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    if (kinematic) {
        body.setMassProps(0, inertia);
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        if (rt.usesCompound) {
            // Each part's own inertia, turned into the body's frame, plus its distance
            // from the centre (parallel axes).
            for (Collider* c : solids) {
                if (!c->rt_->shape) continue;
                const float m = mass * BoundsVolume(*c->rt_->shape) / volume;
                btVector3 own;
                c->rt_->shape->calculateLocalInertia(m, own);
                const btMatrix3x3& r = c->rt_->offset.getBasis();
                const btVector3 d = c->rt_->offset.getOrigin();
                for (int k = 0; k < 3; ++k) {
                    const btVector3 row = r.getRow(k);
                    inertia[k] += row.x() * row.x() * own.x() + row.y() * row.y() * own.y() +
                                  row.z() * row.z() * own.z() + m * (d.length2() - d[k] * d[k]);
                }
            }
        } else if (shape != &rt.empty) {
            shape->calculateLocalInertia(mass, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        }
        body.setMassProps(mass, inertia);
    }
    body.setCollisionFlags(flags);
    body.setFlags(b.useGravity_ ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    if (!b.useGravity_) body.setGravity(btVector3(0, 0, 0));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setDamping(0, 0);  // drag is applied by the world, the game's way
    body.setSleepingThresholds(0.1f, 0.15f);
    if (!solids.empty()) {
        body.setFriction(solids[0]->friction_);
        body.setRestitution(solids[0]->bounciness_);
    }
    // Fast parts (a thrown limb) sweep instead of passing through thin platforms.
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
    body.updateInertiaTensor();

    world_->addRigidBody(&body, BODY_GROUP, shape == &rt.empty ? 0 : ALL_GROUPS);
    rt.inWorld = true;
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    b.ApplyFactors();
    rt.nodeVersion = b.Node().WorldVersion();

    for (Collider* t : rt.triggers) {
        shapeOf(*t);
        t->rt_->offset = toBody * t->rt_->offset;
        PlaceTrigger(*t);
    }
}

void PhysicsWorld::PlaceTrigger(Collider& c) {
    auto& rt = *c.rt_;
    Rigidbody& b = *rt.body;
    if (rt.inWorld) world_->removeCollisionObject(rt.object.get());
    rt.inWorld = false;
    if (!rt.shape) return;
    if (!rt.object) rt.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *rt.object;
    o.setCollisionShape(rt.shape.get());
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setUserPointer(&c);
    o.setUserIndex(int(ObjectKind::Trigger));
    o.setWorldTransform(b.rt_->body->getWorldTransform() * rt.offset);
    o.setIgnoreCollisionCheck(b.rt_->body.get(), true);
    world_->addCollisionObject(&o, BODY_GROUP, ALL_GROUPS);
    o.forceActivationState(DISABLE_DEACTIVATION);
    rt.inWorld = true;
}

void PhysicsWorld::PlaceStatic(Collider& c) {
    auto& rt = *c.rt_;
    // statics_ keeps its order while a static is replaced in the world.
    const bool listed = rt.inWorld;
    if (rt.inWorld) world_->removeCollisionObject(rt.object.get());
    rt.inWorld = false;
    Vec3 scale = AbsScale(c.Node());
    EnsureShape(c, scale);
    rt.nodeVersion = c.Node().WorldVersion();
    if (!rt.shape) {
        if (listed) std::erase(statics_, &c);
        return;
    }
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
    world_->addCollisionObject(&o, STATIC_GROUP, ALL_GROUPS ^ STATIC_GROUP);
    rt.inWorld = true;
    if (!listed) statics_.push_back(&c);
}

// ---- moved nodes --------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    Flush();
    // Called before every query: the common case, nothing moved, must be cheap.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* b = bodies_[i];
        auto& rt = *b->rt_;
        if (!rt.inWorld) continue;
        bool moved = rt.node->WorldVersion() != rt.nodeVersion;
        for (size_t k = 0; k < rt.solids.size() && !moved; ++k) {
            const auto& crt = *rt.solids[k]->rt_;
            moved = crt.node != rt.node && crt.node->WorldVersion() != crt.nodeVersion;
        }
        for (size_t k = 0; k < rt.triggers.size() && !moved; ++k) {
            const auto& crt = *rt.triggers[k]->rt_;
            moved = crt.node != rt.node && crt.node->WorldVersion() != crt.nodeVersion;
        }
        if (moved) SyncBody(*b);
    }
    for (size_t i = 0; i < statics_.size(); ++i) {
        Collider* c = statics_[i];
        if (c->rt_->node->WorldVersion() != c->rt_->nodeVersion) SyncStatic(*c);
    }
    // A scale change may have queued a rebuild.
    if (!dirtyBodies_.empty() || !dirtyColliders_.empty()) Flush();
}

void PhysicsWorld::SyncBody(Rigidbody& b) {
    auto& rt = *b.rt_;
    SceneNode& node = b.Node();
    const bool moved = node.WorldVersion() != rt.nodeVersion;

    if (!b.followsNode_ && !b.isKinematic_) {
        // The body drives the node: put the node back after the step.
        rt.writeBack = true;
        NodeWritten(b);
        rt.writeBack = true;
        return;
    }
    // Colliders scaled, or moved against the body: rebuild the shape.
    const btTransform pose = BodyPose(rt, node);
    const btTransform toBody = pose.inverse();
    bool rebuild = false;
    for (size_t i = 0; i < rt.solids.size() && !rebuild; ++i) {
        Collider& c = *rt.solids[i];
        if (c.Node().WorldVersion() == c.rt_->nodeVersion) continue;
        Vec3 scale = AbsScale(c.Node());
        if (!SameScale(scale, c.rt_->builtScale)) {
            rebuild = true;
            break;
        }
        btTransform offset = toBody * ColliderPose(c.Node(), c.center_, scale);
        if (SameTransform(offset, c.rt_->offset)) continue;
        c.rt_->offset = offset;
        if (rt.usesCompound) {
            rt.compound->updateChildTransform(int(i), offset, true);
        } else {
            rebuild = true;
        }
    }
    for (Collider* t : rt.triggers) {
        if (t->Node().WorldVersion() == t->rt_->nodeVersion) continue;
        Vec3 scale = AbsScale(t->Node());
        if (!SameScale(scale, t->rt_->builtScale)) {
            rebuild = true;
            break;
        }
        t->rt_->offset = toBody * ColliderPose(t->Node(), t->center_, scale);
    }
    if (rebuild) {
        BuildBody(b);
        return;
    }
    btRigidBody& body = *rt.body;
    if (moved) {
        body.setWorldTransform(pose);
        if (!b.isKinematic_) {
            // A teleport: keep the velocity, drop the swept motion.
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        world_->updateSingleAabb(&body);
    }
    for (Collider* t : rt.triggers) {
        auto& trt = *t->rt_;
        if (!trt.inWorld) continue;
        trt.object->setWorldTransform(pose * trt.offset);
        world_->updateSingleAabb(trt.object.get());
    }
    NodeWritten(b);
}

void PhysicsWorld::SyncStatic(Collider& c) {
    auto& rt = *c.rt_;
    Vec3 scale = AbsScale(c.Node());
    contacts_.WakeTouching(c);
    if (!SameScale(scale, rt.builtScale)) {
        PlaceStatic(c);
        return;
    }
    rt.object->setWorldTransform(ColliderPose(c.Node(), c.center_, scale));
    world_->updateSingleAabb(rt.object.get());
    rt.nodeVersion = c.Node().WorldVersion();
}

// ---- the step -----------------------------------------------------------------------

void PhysicsWorld::RunPhase(FramePhase phase, float dt) {
    if (phase == FramePhase::PhysicsStep) Step(dt);
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    SyncTransforms();
    for (Rigidbody* b : bodies_) {
        auto& rt = *b->rt_;
        btRigidBody& body = *rt.body;
        btVector3 v = body.getLinearVelocity();
        rt.preStepVelocity = FromBt(v);
        if (b->isKinematic_ || !body.isActive()) continue;
        const float keep = std::max(0.0f, 1.0f - b->drag * dt);
        const float keepAngular = std::max(0.0f, 1.0f - b->angularDrag * dt);
        if (keep != 1.0f) body.setLinearVelocity(v * keep);
        if (keepAngular != 1.0f) body.setAngularVelocity(body.getAngularVelocity() * keepAngular);
        if (Any(b->constraints_)) {
            body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        }
    }
    if (ignoresDirty_) RefreshIgnores();
    world_->stepSimulation(dt, 0);
    WriteBack();
    contacts_.Collect(*world_->getDispatcher());
    contacts_.Dispatch();
}

void PhysicsWorld::WriteBack() {
    // Parents first, so that a child body's node is placed after its parent's.
    for (Rigidbody* b : bodies_) {
        auto& rt = *b->rt_;
        if (!rt.inWorld || b->isKinematic_) continue;
        btRigidBody& body = *rt.body;
        if (!body.isActive() && !rt.writeBack) continue;
        const btTransform t = NodePoseOf(rt, body.getWorldTransform());
        b->Node().SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        rt.writeBack = true;  // marks "written this step" until the second pass
    }
    for (Rigidbody* b : bodies_) {
        auto& rt = *b->rt_;
        if (!rt.writeBack) continue;
        const btTransform& t = rt.body->getWorldTransform();
        for (Collider* tr : rt.triggers) {
            auto& trt = *tr->rt_;
            if (!trt.inWorld) continue;
            trt.object->setWorldTransform(t * trt.offset);
            world_->updateSingleAabb(trt.object.get());
        }
        NodeWritten(*b);
    }
}

// ---- queries ------------------------------------------------------------------------

namespace {
struct RayCollector final : btCollisionWorld::RayResultCallback {
    std::vector<RaycastHit>* out;
    Vec3 origin, direction;
    float length = 0;
    bool hitTriggers = true;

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
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ContactTracker::ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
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
        if (cp.getDistance() > 0) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = ContactTracker::ColliderOf(other, probeFirst ? index1 : index0);
        if (!c) return 0;
        uint32_t& s = stampOf(*c);
        if (s == stamp) return 0;
        s = stamp;
        out->push_back(c);
        return 0;
    }
};

// Where a ray leaves a box, or a negative value when it misses it.
float RayExit(Vec3 origin, Vec3 dir, Vec3 mn, Vec3 mx) {
    float t0 = 0.0f, t1 = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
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

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 bool hitTriggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, maxDistance, hits, hitTriggers);
    return hits;
}

size_t PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                                bool hitTriggers) {
    out.clear();
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return 0;
    SyncTransforms();
    const Vec3 dir = direction / len;
    btVector3 mn, mx;
    world_->getBroadphase()->getBroadphaseAabb(mn, mx);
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
    world_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    return out.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, found);
    return found;
}

size_t PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0)) return 0;
    SyncTransforms();
    btSphereShape ball(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    BallCollector cb;
    cb.probe = &probe;
    cb.out = &out;
    cb.stamp = ++queryStamp_;
    cb.stampOf = [](Collider& c) -> uint32_t& { return c.rt_->queryStamp; };
    world_->contactTest(&probe, cb);
    return out.size();
}

}  // namespace engine
