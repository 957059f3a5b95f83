// CPU cost of drawing one frame: building the draw list from the scene and submitting
// it to GL, in an offscreen context. Two scenes: the render test scene, and a stress
// scene of 400 floor tiles (each with its own colours), 30 characters and 200 particles.
// Also the triangles one frame draws: of the stress scene, and of the game's level 4 in
// play (the character three seconds into a run to the right, its enemies in view).
//
// The GL here is Mesa's llvmpipe, which shades vertices on the calling thread; a phone
// does that on its GPU. So that the figures are the engine's own CPU cost, llvmpipe's
// drawing is switched off (GALLIUM_NOOP=1: every GL call is still made and checked).
// ORB_RENDER_BENCH_LLVMPIPE=1 keeps the software drawing in the timings.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "BenchGame.h"
#include "BenchUtil.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/GameTypes.h"

// Heap allocations, counted while `g_counting` is set.
std::atomic<long> g_allocations{0};
// Atomic, as is the counter, because operator new can be called from any thread.
std::atomic<bool> g_counting{false};
// Replaces the global operator new for the whole program; the default new[] forwards here, so
// arrays are counted too. A request for 0 bytes asks for 1, since malloc(0) may return null and
// that would be taken for exhausted memory.
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it has to go back through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

std::filesystem::path Assets() {
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

// A scene with its assets, warmed up and ready to draw. The scene is given a raw pointer to the
// resources, so they are declared first and destroyed last.
struct World {
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::Scene> scene;
    explicit World(bool stress) {
        game::RegisterGameTypes();
        resources = std::make_unique<engine::Resources>(Assets());
        scene = std::make_unique<engine::Scene>(1);
        scene->SetAssets(resources.get());
        if (!stress) {
            scene->Instantiate(*resources->Load<engine::Template>("Scenes/RenderTest"));
        } else {
            BuildStress();
        }
        // Half a second of simulation before anything is measured. In the stress scene that is
        // time for about 400 * 0.5 = 200 particles, which is the emitter's cap.
        for (int i = 0; i < 30; ++i) scene->Frame(1.0f / 60.0f);
    }
    void BuildStress() {
        engine::Scene& s = *scene;
        auto& cam = s.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0, 9, -16});
        cam.Node().SetEulerAngles({28, 0, 0});
        cam.AddComponent<engine::Camera>().fieldOfView = 60.0f;
        auto tile = resources->Load<engine::Template>("Prefabs/RenderTest/HexTile");
        // Spacing of a hexagonal grid with cells one unit from corner to corner, plus 0.07: 0.936
        // between columns and 0.82 between rows.
        const float w = 0.866f + 0.07f, d = 0.75f + 0.07f;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                // Subtracting 9.5 centres the 20 x 20 grid on the origin, and odd rows move half a
                // column sideways so the hexagons interlock. For i = 1, j = 0: x = -9.5 * 0.936 +
                // 0.468 = -8.424 and z = -8.5 * 0.82 = -6.97.
                float x = (float(j) - 9.5f) * w + (i % 2 ? w * 0.5f : 0.0f), z = (float(i) - 9.5f) * d;
                auto& t = s.Instantiate(*tile, {x, -0.15f, z}, engine::QuatIdentity());
                t.Node().SetLocalScale({1, 0.3f, 1});
                auto* r = t.GetComponent<engine::MeshRenderer>();
                // Red follows the row and blue the column, so no two tiles have the same colour in
                // this slot.
                r->GetMaterial(0).SetColor(
                    engine::Color(0.3f + 0.02f * float(i), 0.85f, 0.7f + 0.01f * float(j), 1));
                // This slot depends on i + j alone, so tiles on one diagonal share a colour: 39
                // different ones over the floor.
                r->GetMaterial(1).SetColor(engine::Color(0.1f, 0.3f, 0.35f + 0.005f * float(i + j), 1));
            }
        auto character = resources->Load<engine::Template>("Prefabs/RenderTest/Character");
        for (int k = 0; k < 30; ++k) {
            // Six columns by five rows. k = 7 is column 1, row 1: x = -1.5 * 2.6 = -3.9, z = -1 *
            // 2.8 = -2.8.
            float x = (float(k % 6) - 2.5f) * 2.6f, z = (float(k / 6) - 2.0f) * 2.8f;
            auto& c = s.Instantiate(*character, {x, 0, z},
                                    engine::EulerToQuat({0, 180.0f + 20.0f * float(k % 5), 0}));
            auto& skin = c.GetComponent<engine::SkinnedMeshRenderer>()->GetMaterial();
            // Red repeats every 3 characters and blue every 4, which gives 12 different colours
            // among the 30.
            skin.SetColor("_BaseColor",
                          engine::Color(float(k % 3) * 0.4f, 0.5f, 1.0f - float(k % 4) * 0.2f, 1));
        }
        auto& fx = s.CreateObject("Sparks");
        fx.Node().SetPosition({0, 2, 0});
        auto p = std::make_unique<engine::ParticleSystem>();
        // At 400 a second and two seconds of life, 800 particles would be alive; the cap of 200 is
        // what sets the load.
        p->rateOverTime = 400;
        p->maxParticles = 200;
        p->startLifetime = {2, 2};
        p->startSpeed = {1, 3};
        p->shapeRadius = 4.0f;
        p->SetSharedMaterial(resources->Load<engine::Material>("Materials/Glow"));
        fx.AddComponent(std::move(p), nullptr);
    }
};

// The window is declared before the device, so the device is destroyed while its GL context still
// exists. Failure does not throw: device stays null and error says why, so callers test device
// before using it.
struct Gl {
    engine::Window window;
    std::unique_ptr<engine::GraphicsDevice> device;
    std::string error;
    Gl() {
        if (engine::Result<void> opened =
                window.Open("render_bench", 64, 64, engine::Window::Mode::Offscreen);
            !opened) {
            error = opened.Text();
            return;
        }
        engine::Result<std::unique_ptr<engine::GraphicsDevice>> made = engine::GraphicsDevice::Create();
        if (made)
            device = std::move(made).Value();
        else
            error = made.Text();
    }
};

// One context shared by the whole program, created at the first call. Environment variables meant
// for the GL driver must be set before that call.
Gl& Context() {
    static Gl gl;
    return gl;
}

// One frame's build and submit; the GPU finishing is waited for outside the timing.
double FrameMs(World& w, int frames, int& drawCalls, long& allocations) {
    Gl& gl = Context();
    engine::Screen& screen = w.scene->Service<engine::Screen>();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        // The simulation step is outside both the timing and the allocation count.
        w.scene->Frame(1.0f / 60.0f);
        gl.device->BeginFrame(screen.Width(), screen.Height());
        // Waits for the work BeginFrame queued, so that it does not spill into the timed part.
        glFinish();
        g_allocations = 0;
        g_counting = true;
        auto t0 = std::chrono::steady_clock::now();
        w.scene->Render().Draw(*gl.device, screen.Width(), screen.Height());
        gl.device->EndFrame();
        auto t1 = std::chrono::steady_clock::now();
        g_counting = false;
        // Overwritten for each frame, as drawCalls is below: the caller gets the last frame's
        // counts, but the median of the times.
        allocations = g_allocations;
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        drawCalls = gl.device->DrawCalls();
    }
    std::sort(ms.begin(), ms.end());
    // With an even number of frames this is the upper of the two middle values: index 60 of 120.
    // At least one frame is needed.
    return ms[ms.size() / 2];
}

void BM_Frame(benchmark::State& state, bool stress) {
    if (!Context().device) {
        // SkipWithError only marks the benchmark as failed; the return is what keeps the code
        // below from using a null device.
        state.SkipWithError(("no offscreen GL context: " + Context().error).c_str());
        return;
    }
    World w(stress);
    engine::Screen& screen = w.scene->Service<engine::Screen>();
    for (auto _ : state) {
        // Simulation, BeginFrame and both glFinish calls run with the timer paused, leaving Draw
        // and EndFrame in the figure.
        state.PauseTiming();
        w.scene->Frame(1.0f / 60.0f);
        Context().device->BeginFrame(screen.Width(), screen.Height());
        glFinish();
        state.ResumeTiming();
        w.scene->Render().Draw(*Context().device, screen.Width(), screen.Height());
        Context().device->EndFrame();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = Context().device->DrawCalls();
}

// Builds the draw list without touching GL, so it works without a context. The scene is not
// stepped between iterations, so they all build from the same state.
void BM_BuildOnly(benchmark::State& state) {
    World w(true);
    for (auto _ : state) w.scene->Render().BuildFrame(720, 1280);
    state.counters["instances"] = w.scene->Render().Stats().instances;
}

// Heap allocations of building the stress frame's draw list, in steady state.
long BuildAllocations() {
    World w(true);
    // Buffers that are kept from one build to the next can reach their size here, before the
    // counted build.
    for (int i = 0; i < 3; ++i) {
        w.scene->Frame(1.0f / 60.0f);
        w.scene->Render().BuildFrame(720, 1280);
    }
    // Stepped before counting starts, so allocations made by the simulation are left out.
    w.scene->Frame(1.0f / 60.0f);
    g_allocations = 0;
    g_counting = true;
    w.scene->Render().BuildFrame(720, 1280);
    g_counting = false;
    return g_allocations;
}

// Level 4 in play: the character three seconds into a run to the right. The triangles of
// the frame drawn at the game's own resolution.
long long Level4Triangles() {
    bench::Game g(4);
    g.Play();
    // 180 frames at 60 a second are the three seconds.
    g.Step(180);
    // A run that ended early would give the triangles of some other view, so it is reported as an
    // error instead of a figure.
    if (!g.InPlay()) throw std::runtime_error("level 4 was not in play after three seconds");
    Gl& gl = Context();
    const engine::Screen& screen = g.scene->Service<engine::Screen>();
    gl.device->BeginFrame(screen.Width(), screen.Height());
    g.scene->Render().Draw(*gl.device, screen.Width(), screen.Height());
    gl.device->EndFrame();
    glFinish();
    return gl.device->Triangles();
}

}  // namespace

BENCHMARK_CAPTURE(BM_Frame, render_test, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, stress, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"frame_cpu_ms_render_test", "draw_calls_render_test", "allocations_per_frame_stress",
                    "allocations_per_frame_stress_with_gl", "frame_cpu_ms_stress", "draw_calls_stress",
                    "frame_triangles_stress", "frame_triangles_level4"});
    // Has to come before the first Context() call, because the driver reads the variable when the
    // context is made. Setting ORB_RENDER_BENCH_LLVMPIPE to any value, even an empty one, skips
    // this.
    if (!std::getenv("ORB_RENDER_BENCH_LLVMPIPE")) setenv("GALLIUM_NOOP", "1", 1);
    engine::Log::SetLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks merely skip without a context, but FrameMs and Level4Triangles use the device
    // unchecked, so the program stops here.
    if (!Context().device) {
        std::printf("no offscreen GL context: %s\n", Context().error.c_str());
        return 1;
    }
    int calls = 0, stressCalls = 0;
    long allocs = 0, stressAllocs = 0;
    World test(false), stress(true);
    double testMs = FrameMs(test, bench::Pick(120, 3), calls, allocs);
    double stressMs = FrameMs(stress, bench::Pick(120, 3), stressCalls, stressAllocs);
    // The device is shared and its count is that of the latest drawing, so this is read before
    // Level4Triangles draws another scene.
    const long long stressTriangles = Context().device->Triangles();
    bench::Result("frame_cpu_ms_render_test", testMs, "ms");
    bench::Result("draw_calls_render_test", calls, "count");
    // Counts BuildFrame alone, in a fresh stress world; the figure after it covers Draw and
    // EndFrame, GL submission included.
    bench::Result("allocations_per_frame_stress", BuildAllocations(), "count");
    bench::Result("allocations_per_frame_stress_with_gl", stressAllocs, "count");
    bench::Result("frame_cpu_ms_stress", stressMs, "ms");
    bench::Result("draw_calls_stress", stressCalls, "count");
    bench::Result("frame_triangles_stress", double(stressTriangles), "count");
    // Level4Triangles throws if the level is not in play; the program then returns 1 without
    // reaching run.Finish().
    try {
        bench::Result("frame_triangles_level4", double(Level4Triangles()), "count");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_bench: %s\n", e.what());
        return 1;
    }
    return run.Finish();
}
