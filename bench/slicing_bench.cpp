// Cost of cutting props and of a hexagon floor in play.
//   slice_2000_tris_worker_us  the worker's share of one cut of a 2,000-triangle prop
//                              (split, cap, both pieces' hulls); budget 500 us
//   slice_apply_main_us        the main thread's share of one cut: asking for it, and
//                              replacing the prop with its two pieces when the result
//                              is applied; budget 100 us
//   hex_field_400_frame_us     one game frame (simulation and draw-list building) of a
//                              scene with a 20 x 20 floor whose tiles keep falling and
//                              coming back
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "BenchUtil.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/slicing/SliceSystem.h"
#include "engine/slicing/detail/SliceWorker.h"
#include "game/GameTypes.h"
#include "game/arena/HexagonController.h"
#include "game/arena/HexagonField.h"
#include "game/arena/Sliceable.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A ball of 32 x 32 bands: 2,048 triangles.
std::shared_ptr<const engine::Mesh> Ball() {
    static auto mesh = [] {
        engine::MeshSpec s;
        s.generator = engine::MeshShape::Sphere;
        s.segments = 32;
        s.rings = 32;
        return std::make_shared<const engine::Mesh>(engine::GenerateMesh(s));
    }();
    return mesh;
}

double WorkerCutUs(int count) {
    int k = 0;
    return bench::Measure(count, [&] {
                engine::detail::SliceJob job;
                job.mesh = Ball();
                const float t = 0.1f * float(k++ % 7) - 0.3f;
                job.plane = engine::SlicePlane::Through({t, 0.05f, 0}, {1, 0.3f + t, 0.2f});
                job.Run();
                benchmark::DoNotOptimize(job.cut.negative.vertices.data());
            })
        .microseconds;
}

struct PropScene {
    engine::Scene scene;
    PropScene() { game::RegisterGameTypes(); }
    game::Sliceable& Prop() {
        engine::SceneObject& o = scene.CreateObject("Barrel");
        o.Node().SetPosition({0, 0.5f, 0});
        o.AddComponent<engine::MeshRenderer>().SetMesh(Ball());
        o.AddComponent<engine::BoxCollider>();
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.SetUseGravity(false);
        body.SetConstraints(engine::Freeze::All);
        return o.AddComponent<game::Sliceable>();
    }
};

// Main-thread time of one cut: the request, then the application of its finished result.
double ApplyUs(int count) {
    PropScene w;
    auto& slicing = w.scene.Service<engine::SliceSystem>();
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        game::Sliceable& prop = w.Prop();
        w.scene.Frame(FRAME);
        prop.sliceQuaternion = engine::QuatIdentity();
        prop.lastSliceTime = -10.0f;
        auto t0 = std::chrono::steady_clock::now();
        prop.Slice(engine::SlicePlane::Through({0, 0.5f, 0}, {1, 0.2f, 0.1f}), i + 1, nullptr);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        // Let the worker finish: only the main thread's part is timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        t0 = std::chrono::steady_clock::now();
        slicing.ApplyPending();
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        total += us;
        w.scene.DestroyAll();
        w.scene.Frame(FRAME);
    }
    return total / count;
}

struct FloorScene {
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::Scene> scene;
    std::vector<game::HexagonController*> tiles;
    size_t next = 0;
    FloorScene() {
        game::RegisterGameTypes();
        resources = std::make_unique<engine::Resources>(std::filesystem::path(ORB_SOURCE_DIR) / "assets");
        scene = std::make_unique<engine::Scene>(1);
        scene->SetAssets(resources.get());
        engine::SceneObject& cam = scene->CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0, 12, -20});
        cam.Node().SetRotation(engine::LookRotation(engine::Vec3(0, -12, 20)));
        cam.AddComponent<engine::Camera>();
        engine::SceneObject& o = scene->CreateObject("Floor");
        auto& f = o.AddComponent<game::HexagonField>();
        f.hexagonPrefab = resources->Load<engine::Template>("Prefabs/Arena/HexTile");
        f.fieldSize = 20;
        f.hexagonSize = 0.8f;
        f.hexagonHeight = 0.4f;
        f.hexagonPadding = 0.05f;
        f.hexagonDecayTime = 0.5f;
        f.isRegenerating = true;
        f.regenTime = 1.5f;
        scene->Frame(FRAME);
        scene->Frame(FRAME);
        tiles = o.GetComponentsInChildren<game::HexagonController>(true);
    }
    // A frame in which a few more tiles are touched (about 100 are down or coming back at any time).
    void Frame() {
        for (int k = 0; k < 2; ++k) tiles[next++ % tiles.size()]->HexagonTouched();
        scene->Frame(FRAME);
        scene->Render().BuildFrame(720, 1280);
    }
};

void BM_SliceWorker(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        engine::detail::SliceJob job;
        job.mesh = Ball();
        job.plane = engine::SlicePlane::Through({0.05f * float(k++ % 5), 0, 0}, {1, 0.4f, 0.2f});
        job.Run();
        benchmark::DoNotOptimize(job.cut.positive.vertices.data());
    }
}
BENCHMARK(BM_SliceWorker)->Unit(benchmark::kMicrosecond);

void BM_HexField400Frame(benchmark::State& state) {
    FloorScene w;
    for (int i = 0; i < 120; ++i) w.Frame();
    for (auto _ : state) w.Frame();
}
BENCHMARK(BM_HexField400Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"slice_2000_tris_worker_us", "slice_apply_main_us", "hex_field_400_frame_us"});
    engine::Log::SetLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double worker = WorkerCutUs(400);
    const double apply = ApplyUs(200);
    FloorScene floor;
    for (int i = 0; i < 180; ++i) floor.Frame();  // tiles falling and returning in steady state
    const double frame = bench::Measure(600, [&] { floor.Frame(); }).microseconds;
    bench::Result("slice_2000_tris_worker_us", worker, "us");
    bench::Result("slice_apply_main_us", apply, "us");
    bench::Result("hex_field_400_frame_us", frame, "us");
    return run.Finish();
}
