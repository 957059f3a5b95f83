// The physics world against a bare Bullet world holding the same bodies: 200 upright
// capsules (characters) dropped onto four static platforms, contacts reported every
// step. Each world is built (untimed) and stepped 100 times: the capsules fall, land
// and rest, awake; the figure is the time per step.
// Then ray casts down through the scene and ball overlaps among the capsules.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;

// Compares the time per step of the engine's physics with that of plain Bullet on the same layout,
// then times ray casts and ball overlaps in the engine's world. OurWorld and BareWorld take their
// sizes and positions from the constants and placement functions here, so a change reaches both.
// TimeEpisode builds either one and times its steps; the totals gather in g_totals, which main
// turns into results. The query benchmarks share one settled OurWorld, and their times reach main
// through the Collect reporter.
constexpr float STEP = 0.02f;
constexpr int CAPSULES = 200;
constexpr int PLATFORMS = 4;
// At 0.02 s a step this is 2 s of simulation. The 0.3 m drop takes about 0.25 s, or 13 steps, so
// most of an episode is spent in resting contact.
constexpr int STEPS_PER_BUILD = 100;
constexpr float RADIUS = 0.3f, HEIGHT = 1.8f, MASS = 70.0f, FRICTION = 0.6f;
const Vec3 PLATFORM_SIZE{14, 1, 4};

// The centre lies half a thickness below zero, which puts the top face at y = 0. Centres 16 apart
// with platforms 14 wide leave gaps of 2.
Vec3 PlatformCenter(int i) {
    return {float(i) * 16.0f, -0.5f, 0.0f};
}
Vec3 CapsuleStart(int i) {
    // Capsule 47 goes to platform 3, slot 11, which is column 1, row 1: x = 48 - 5.4 + 1.2 = 43.8
    // and z = -1.6 + 0.8 = -0.8. Its centre starts at half its height plus the 0.3 drop. The
    // closest spacing, 0.8, exceeds the 0.6 diameter, so no two capsules overlap at the start.
    const int platform = i % PLATFORMS, slot = i / PLATFORMS;  // 50 per platform, 10 × 5
    const Vec3 c = PlatformCenter(platform);
    return {c.x - 5.4f + 1.2f * float(slot % 10), 0.9f + 0.3f, c.z - 1.6f + 0.8f * float(slot / 10)};
}

// What a character does with its contacts: count them.
class ContactCounter final : public engine::Component {
public:
    int touching = 0;
    void OnCollisionEnter(const engine::Collision&) override { ++touching; }
    void OnCollisionStay(const engine::Collision& c) override { benchmark::DoNotOptimize(c.contacts.size()); }
    void OnCollisionExit(const engine::Collision&) override { --touching; }
};

struct OurWorld {
    // Held by pointer so that an OurWorld can be moved, as SettledWorld needs, while the scene
    // keeps its address.
    std::unique_ptr<engine::Scene> scene;
    OurWorld() {
        scene = std::make_unique<engine::Scene>();
        for (int i = 0; i < PLATFORMS; ++i) {
            auto& p = scene->CreateObject("Platform");
            p.Node().SetPosition(PlatformCenter(i));
            p.AddComponent<engine::BoxCollider>().SetSize(PLATFORM_SIZE);
        }
        for (int i = 0; i < CAPSULES; ++i) {
            auto& c = scene->CreateObject("Character");
            c.Node().SetPosition(CapsuleStart(i));
            auto& shape = c.AddComponent<engine::CapsuleCollider>();
            shape.SetRadius(RADIUS);
            shape.SetHeight(HEIGHT);
            auto& rb = c.AddComponent<engine::Rigidbody>();
            rb.SetMass(MASS);
            // Keeps the capsules upright, as the zero angular factor does in BareWorld.
            rb.SetConstraints(engine::Freeze::Rotation);
            c.AddComponent<ContactCounter>();
        }
        // A first frame of zero length, run in the constructor so that its set-up work falls
        // outside the timed steps.
        scene->Frame(0.0f);
        scene->Physics().SyncTransforms();
    }
    void Step() { scene->Frame(STEP); }
};

// The same bodies straight in Bullet, with the least a game needs each step: walk
// the manifolds for touching pairs.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    // Member order matters: the world takes pointers to the configuration, dispatcher, broadphase
    // and solver, so they are built before it and destroyed after it.
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, hence the 0.5: the 14 x 1 x 4 platform becomes 7, 0.5, 2.
    btBoxShape platformShape{btVector3(PLATFORM_SIZE.x, PLATFORM_SIZE.y, PLATFORM_SIZE.z) * 0.5f};
    // Bullet's capsule height leaves out the round caps: 1.8 - 2 * 0.3 = 1.2.
    btCapsuleShape capsuleShape{RADIUS, HEIGHT - 2 * RADIUS};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> touching;

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        platformShape.setMargin(0.04f);
        for (int i = 0; i < PLATFORMS; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&platformShape);
            Vec3 c = PlatformCenter(i);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            o->setFriction(FRICTION);
            // The mask leaves out the static group, so platforms are not paired with each other.
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            statics.push_back(std::move(o));
        }
        btVector3 inertia;
        // Computed once, since all capsules share one shape and one mass.
        capsuleShape.calculateLocalInertia(MASS, inertia);
        for (int i = 0; i < CAPSULES; ++i) {
            Vec3 p = CapsuleStart(i);
            btRigidBody::btRigidBodyConstructionInfo info(MASS, nullptr, &capsuleShape, inertia);
            // With no motion state the body takes its start pose from here, so it must be set
            // before the body is constructed.
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            info.m_friction = FRICTION;
            info.m_linearSleepingThreshold = 0.1f;
            info.m_angularSleepingThreshold = 0.15f;
            auto b = std::make_unique<btRigidBody>(info);
            b->setAngularFactor(btVector3(0, 0, 0));
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        // Room for all 200 capsule and platform pairs; clear() keeps the capacity, so recording
        // them does not allocate during timed steps.
        touching.reserve(512);
    }
    // The bodies are declared after the world and so are freed before it, while the world holds
    // only raw pointers to them. They have to be taken out first.
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    void Step() {
        // Zero substeps makes Bullet advance once by exactly STEP, rather than splitting the time
        // into its own fixed steps and interpolating.
        world.stepSimulation(STEP, 0);
        touching.clear();
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            for (int i = 0; i < man->getNumContacts(); ++i) {
                // A manifold can keep points whose surfaces are slightly apart, so the distance
                // decides what touches. The first such point is enough, and the break lists each
                // manifold once.
                if (man->getContactPoint(i).getDistance() < 0.001f) {
                    touching.emplace_back(man->getBody0(), man->getBody1());
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(touching.data());
    }
};

// Both worlds run the same episodes (build untimed, then STEPS_PER_BUILD timed steps),
// taking turns, so that load on the machine falls on both alike.
struct StepTotals {
    // Adds up over the whole process, and steps counts those of one world: 16 iterations give
    // 1600.
    double ours = 0, bare = 0;  // seconds
    long steps = 0;
} g_totals;

// Works for any type with a default constructor and a Step. The clock starts after the build, and
// the result is computed before the world is destroyed, so neither end is timed.
template <class World>
double TimeEpisode() {
    World w;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < STEPS_PER_BUILD; ++i) w.Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepOursAndBareBullet(benchmark::State& state) {
    bool oursFirst = true;
    for (auto _ : state) {
        double ours, bare;
        if (oursFirst) {
            ours = TimeEpisode<OurWorld>();
            bare = TimeEpisode<BareWorld>();
        } else {
            bare = TimeEpisode<BareWorld>();
            ours = TimeEpisode<OurWorld>();
        }
        oursFirst = !oursFirst;
        g_totals.ours += ours;
        g_totals.bare += bare;
        g_totals.steps += STEPS_PER_BUILD;
    }
    // At least 1, so that a run without steps does not divide by zero.
    const double steps = double(std::max(1L, g_totals.steps));
    state.counters["ours_us_per_step"] = 1e6 * g_totals.ours / steps;
    state.counters["bullet_us_per_step"] = 1e6 * g_totals.bare / steps;
}

constexpr int QUERIES = 1000;

// Resting capsules to aim at.
OurWorld& SettledWorld() {
    // Built on first use and kept for both query benchmarks. Its 50 steps are 1 s, well past the
    // 0.25 s fall.
    static OurWorld w = [] {
        OurWorld o;
        for (int i = 0; i < 50; ++i) o.Step();
        return o;
    }();
    return w;
}

void BM_RaycastAllDown(benchmark::State& state) {
    OurWorld& w = SettledWorld();
    engine::PhysicsWorld& physics = w.scene->Physics();
    // A fixed seed repeats the same rays from run to run. x spans -7 to 55, from the first
    // platform's left edge to the last one's right edge, so some rays fall through the gaps.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-7.0f, 16.0f * (PLATFORMS - 1) + 7.0f), z(-2.0f, 2.0f);
    std::vector<Vec3> origins;
    for (int i = 0; i < QUERIES; ++i) origins.push_back({x(rng), 30.0f, z(rng)});
    std::vector<engine::RaycastHit> hits;
    size_t total = 0;
    for (auto _ : state) {
        // From y = 30 a length of 32 reaches y = -2, below the platforms' underside at -1.
        for (const Vec3& o : origins) total += physics.RaycastAll(o, {0, -1, 0}, 32.0f, hits);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(int64_t(state.iterations()) * QUERIES);
}

void BM_OverlapBall(benchmark::State& state) {
    OurWorld& w = SettledWorld();
    engine::PhysicsWorld& physics = w.scene->Physics();
    std::mt19937 rng(11);
    // Resting capsules span y from 0 to 1.8, so a ball of radius 1 centred between 0 and 2 is
    // always level with some part of them.
    std::uniform_real_distribution<float> x(-7.0f, 16.0f * (PLATFORMS - 1) + 7.0f), y(0.0f, 2.0f),
        z(-2.0f, 2.0f);
    std::vector<Vec3> centers;
    for (int i = 0; i < QUERIES; ++i) centers.push_back({x(rng), y(rng), z(rng)});
    std::vector<engine::Collider*> found;
    size_t total = 0;
    for (auto _ : state) {
        for (const Vec3& c : centers) total += physics.OverlapSphere(c, 1.0f, found);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(int64_t(state.iterations()) * QUERIES);
}

// An iteration is two episodes of 100 steps (about 0.1 s).
BENCHMARK(BM_StepOursAndBareBullet)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_RaycastAllDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapBall)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration, in microseconds.
class Collect final : public benchmark::ConsoleReporter {
public:
    Collect() : ConsoleReporter(OO_Tabular) {}  // plain text: the RESULT lines are read by scripts
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Skips aggregate rows and runs without iterations, which hold no time per iteration.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            // The multiplier is units per second, so dividing gives seconds: 2 ms is 2 * 1e6 / 1e3
            // = 2000 us.
            microseconds[r.benchmark_name()] =
                r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        // The base class does the printing; without this call the console would show no results.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"physics_step_ours_us", "physics_step_bullet_us", "physics_step_ratio_vs_bullet", "raycast_all_us", "overlap_ball_us"});
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& us = reporter.microseconds;
    // Stays zero when a filter leaves the step benchmark out; then nothing is reported and the
    // ratio does not divide by zero.
    if (g_totals.bare > 0) {
        bench::Result("physics_step_ours_us", 1e6 * g_totals.ours / double(g_totals.steps), "us");
        bench::Result("physics_step_bullet_us", 1e6 * g_totals.bare / double(g_totals.steps), "us");
        bench::Result("physics_step_ratio_vs_bullet", g_totals.ours / g_totals.bare, "x");
    }
    // Checked with count because indexing would insert a zero for a benchmark that was filtered
    // out. One iteration runs 1000 queries, so 250 us becomes 0.25 us each.
    if (us.count("BM_RaycastAllDown"))
        bench::Result("raycast_all_us", us["BM_RaycastAllDown"] / QUERIES, "us");
    if (us.count("BM_OverlapBall"))
        bench::Result("overlap_ball_us", us["BM_OverlapBall"] / QUERIES, "us");
    benchmark::Shutdown();
    return run.Finish();
}
