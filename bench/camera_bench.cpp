// Cameras: one frame of the game's camera rig (four virtual cameras with follow,
// look-at, damping and noise, and a brain blending between them).
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/EngineTypes.h"

namespace {

// Measures the CPU time and heap allocations of a single frame in a scene holding the camera
// prefabs, a brain and a moving hero. The constructor builds the scene and runs it in; after that
// each call of Frame moves the hero, switches the live camera when it is due and steps the scene
// by 1/60 s. The benchmark library times a rig of its own, then main builds a fresh one for the
// reported figures.
struct Rig {
    // Declared before the scene, which is given its address, so it is destroyed after the scene.
    engine::Resources store{std::filesystem::path(ORB_SOURCE_DIR) / "assets"};
    engine::Scene scene;
    engine::SceneNode* hero = nullptr;
    std::vector<engine::VirtualCamera*> cams;
    int frame = 0;

    Rig() {
        engine::RegisterEngineTypes();
        scene.SetAssets(&store);
        scene.CreateObject("Main Camera").AddComponent<engine::CameraBrain>();
        auto tpl = store.Load<engine::Template>("Prefabs/Cameras/Cameras");
        scene.Instantiate(*tpl);
        hero = &scene.CreateObject("Hero").Node();
        cams = scene.FindComponents<engine::VirtualCamera>();
        for (auto* c : cams) {
            c->follow = *hero;
            c->lookAt = *hero;
            auto* noise = c->GetComponent<engine::CameraNoise>();
            noise->amplitudeGain = 1.0f;
            noise->frequencyGain = 0.5f;
        }
        for (int i = 0; i < 10; ++i) Frame();
    }

    // The hero runs back and forth; every two seconds another camera goes live.
    void Frame() {
        ++frame;
        // The angle grows 0.02 rad a frame, so one full swing between -8 and 8 takes about 314
        // frames, or 5.2 s.
        hero->SetPosition({std::sin(float(frame) * 0.02f) * 8.0f, 0.0f, 0.0f});
        // With four cameras, frame 120 picks index 1 and frame 480 picks 4 % 4 = 0; clearing every
        // priority first leaves exactly one camera at 1.
        if (frame % 120 == 0) {
            for (auto* c : cams) c->priority = 0;
            cams[size_t(frame / 120) % cams.size()]->priority = 1;
        }
        scene.Frame(1.0f / 60.0f);
    }
};

void BM_CameraRigFrame(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) rig.Frame();
}
BENCHMARK(BM_CameraRigFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"camera_rig_frame_us", "camera_frame_allocations"});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Rig rig;
    const bench::PerRun frame = bench::Measure(6000, [&] { rig.Frame(); });
    bench::Result("camera_rig_frame_us", frame.microseconds, "us");
    bench::Result("camera_frame_allocations", frame.allocations, "count");
    return run.Finish();
}
