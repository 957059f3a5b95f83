// Engine core: instancing a 20-node template and per-frame component dispatch.
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Format.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace {

// Times two engine costs: copying a template of linked objects into a scene, and calling Update on
// 10,000 components. Spin does a single addition per Update, so the dispatch figure is mostly the
// engine's own work; Tag1 and Tag2 give the copies more data to carry. Each measuring function
// calls Register before it builds anything. Headlines repeats both measurements with its own clock
// and leaves the figures in globals, which main prints after it returns.
struct Spin : engine::Component {
    float speed = 1.0f;
    engine::Ref<engine::SceneObject> target;
    void Update() override { speed += 0.001f; }
    static void Reflect(engine::Fields<Spin>& f) { f.Add("speed", &Spin::speed).Add("target", &Spin::target); }
};
struct Tag1 : engine::Component {
    int value = 3;
    std::string label = "part";
    static void Reflect(engine::Fields<Tag1>& f) { f.Add("value", &Tag1::value).Add("label", &Tag1::label); }
};
struct Tag2 : engine::Component {
    engine::Vec3 offset{1, 2, 3};
    static void Reflect(engine::Fields<Tag2>& f) { f.Add("offset", &Tag2::offset); }
};

// Runs several times in one process, since both benchmarks and Headlines call it, so the registry
// has to accept the same type under the same name again.
void Register() {
    engine::Types().Register<Spin>("BenchSpin");
    engine::Types().Register<Tag1>("BenchTag1");
    engine::Types().Register<Tag2>("BenchTag2");
}

// 20 nodes (a root, four limbs of four, three loose), 3 components each; every Spin
// points at the root so cloning has references to rewire.
std::unique_ptr<engine::Template> MakeTemplate() {
    auto t = std::make_unique<engine::Template>("Bench");
    auto& root = t->AddObject("root", nullptr);
    // Borrowed pointers: the template owns the objects, and their addresses must hold while more
    // are added.
    std::vector<engine::SceneObject*> nodes{&root};
    for (int limb = 0; limb < 4; ++limb) {
        engine::SceneObject* parent = &root;
        for (int j = 0; j < 4; ++j) {
            // Each new node becomes the next one's parent, so a limb is a chain: n00 under root,
            // n01 under n00, down to n03.
            parent = &t->AddObject(engine::Format("n{}{}", limb, j), parent);
            nodes.push_back(parent);
        }
    }
    for (int k = 0; k < 3; ++k) nodes.push_back(&t->AddObject(engine::Format("loose{}", k), &root));
    for (auto* n : nodes) {
        t->AddComponent<Spin>(*n).target = engine::Ref<engine::SceneObject>(&root);
        t->AddComponent<Tag1>(*n);
        t->AddComponent<Tag2>(*n);
    }
    return t;
}

double g_instantiateUs = 0, g_dispatchNs = 0;
long long g_frameAllocs = -1;

void BM_Instantiate20Nodes(benchmark::State& state) {
    Register();
    auto tpl = MakeTemplate();
    for (auto _ : state) {
        // Building and freeing the scene stay out of the timing; the 1000 copies pile up in one
        // scene that starts empty.
        state.PauseTiming();
        auto scene = std::make_unique<engine::Scene>();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(&scene->Instantiate(*tpl));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    // An inverted rate is time per copy: 10 iterations in 0.2 s are 10,000 copies, or 20 us each.
    state.counters["us_per_copy"] =
        benchmark::Counter(double(state.iterations()) * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Instantiate20Nodes)->Unit(benchmark::kMillisecond);

void BM_UpdateDispatch10k(benchmark::State& state) {
    Register();
    engine::Scene scene;
    for (int i = 0; i < 10000; ++i) scene.CreateObject("o").AddComponent<Spin>();
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);  // warm: starts done, lists settled
    for (auto _ : state) scene.Frame(1.0f / 60.0f);
    state.counters["ns_per_update"] = benchmark::Counter(double(state.iterations()) * 10000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

// Headline figures measured directly, so the RESULT lines do not depend on the
// benchmark library's reporting.
void Headlines() {
    Register();
    using Clock = std::chrono::steady_clock;
    auto tpl = MakeTemplate();
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        // Each round gets an empty scene, and its teardown comes after the time is taken. The
        // fastest of the five rounds counts, which sheds those slowed by other load.
        engine::Scene scene;
        auto t0 = Clock::now();
        for (int i = 0; i < 1000; ++i) scene.Instantiate(*tpl);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 1000.0;
        best = std::min(best, us);
    }
    g_instantiateUs = best;

    engine::Scene scene;
    for (int i = 0; i < 10000; ++i) scene.CreateObject("o").AddComponent<Spin>();
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);
    const bench::PerRun frame = bench::Measure(500, [&] { scene.Frame(1.0f / 60.0f); });
    g_frameAllocs = (long long)frame.allocations;
    // From microseconds per frame to nanoseconds per component: 50 us is 50,000 ns, or 5 ns for
    // each of 10,000 components, with the frame's fixed cost included.
    g_dispatchNs = frame.microseconds * 1000.0 / 10000.0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"instantiate_20node_us", "update_dispatch_ns", "frame_allocations"});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Headlines();
    bench::Result("instantiate_20node_us", g_instantiateUs, "us");
    bench::Result("update_dispatch_ns", g_dispatchNs, "ns");
    bench::Result("frame_allocations", double(g_frameAllocs), "count");
    return run.Finish();
}
