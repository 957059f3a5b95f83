// Sound: synthesising the game's sound set at load, and mixing frames with many
// sounds playing (loopback and silent output).
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/GameTypes.h"

namespace {

std::filesystem::path Assets() {
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

std::vector<std::string> SoundPaths(engine::Resources& store) {
    std::vector<std::string> out;
    for (const char* suffix : {".sfx.json", ".music.json"})
        for (auto& p : store.ListRecursive("Audio", suffix)) out.push_back(p);
    return out;
}

// Loads every synthesised sound into a fresh store (nothing cached).
void RenderAll(const std::vector<std::string>& only = {}) {
    // The store lasts for one call, so no clip it holds reaches the next round. A folder set with
    // SetSynthCacheFolder outlives it, which the cached measurement in main relies on.
    engine::Resources store(Assets());
    // An empty list means the whole sound set, not nothing.
    auto paths = only.empty() ? SoundPaths(store) : only;
    for (const auto& p : paths) benchmark::DoNotOptimize(engine::LoadAudioClip(store, p).Get());
}

void BM_RenderSoundSet(benchmark::State& state) {
    game::RegisterGameTypes();
    for (auto _ : state) RenderAll();
}
BENCHMARK(BM_RenderSoundSet)->Unit(benchmark::kMillisecond);

void BM_RenderMainGameLoop(benchmark::State& state) {
    game::RegisterGameTypes();
    for (auto _ : state) RenderAll({"Audio/Music/MainGame"});
}
BENCHMARK(BM_RenderMainGameLoop)->Unit(benchmark::kMillisecond);

// 16 sources playing looped clips; each frame renders 1/60 s on the loopback device
// (or only keeps time on silent output).
struct Mixer {
    // Owns the objects behind the raw pointers in sources, so those are valid only as long as this
    // scene.
    engine::Scene scene;
    std::vector<engine::AudioSource*> sources;
    explicit Mixer(bool loopback) {
        // Aborts rather than going on without the device, so a figure reported as loopback never
        // comes from silent output.
        if (loopback && !scene.Audio().OpenLoopback()) std::abort();
        std::vector<int16_t> samples(44100);
        // A sawtooth from -1000 to 999 that restarts about every 54 samples: i = 54 gives 998, i =
        // 55 gives 35 - 1000 = -965. The subtraction is unsigned and wraps below 1000; the cast to
        // int16_t brings back the negative value.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 2000 - 1000);
        engine::Res<engine::AudioClip> clip(std::make_shared<engine::AudioClip>(44100, 1, std::move(samples)),
                                            "b");
        for (int i = 0; i < 16; ++i) {
            auto& s = scene.CreateObject("s").AddComponent<engine::AudioSource>();
            s.clip = clip;
            s.loop = true;
            // Pitches run from 0.75 to 1.5, with 1.0 at i = 5, so the sources go through the one
            // shared clip at different rates.
            s.pitch = 0.75f + 0.05f * float(i);
            s.Play();
            sources.push_back(&s);
        }
    }
    void Frame(int i) {
        // Adds a one-shot on top of the loops, on the next source in turn: frame 17 uses source 1.
        sources[size_t(i) % 16]->PlayOneShot(sources[0]->clip, 0.5f);
        scene.Frame(1.0f / 60.0f);
        (void)scene.Audio().TakeCaptured();
    }
};

void BM_MixFrame16Sources(benchmark::State& state) {
    Mixer m(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) m.Frame(i++);
}
// Arg 1 is the loopback case, 0 the silent one.
BENCHMARK(BM_MixFrame16Sources)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Returns the fastest round in milliseconds, since other work on the machine can only slow a round
// down. With no rounds it returns the 1e18 it starts from.
template <class F>
double BestMs(int rounds, F&& fn) {
    double best = 1e18;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(
            best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before Initialize, which reads the argc and argv rewritten here, and before the
    // first Pick, which needs the quick flag.
    bench::Run run(argc, argv,
                   {"sound_set_render_ms", "main_game_loop_render_ms", "menu_loop_render_ms", "sound_set_cached_load_ms", "loopback_frame_16_sources_us", "loopback_frame_allocations", "silent_frame_16_sources_us", "silent_frame_allocations"});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Repeated here because a benchmark filter can skip the cases that register the types.
    game::RegisterGameTypes();
    bench::Result("sound_set_render_ms", BestMs(bench::Pick(5, 1), [] { RenderAll(); }), "ms");
    bench::Result("main_game_loop_render_ms", BestMs(bench::Pick(5, 1), [] { RenderAll({"Audio/Music/MainGame"}); }), "ms");
    bench::Result("menu_loop_render_ms", BestMs(bench::Pick(5, 1), [] { RenderAll({"Audio/Music/MenuTheme"}); }), "ms");
    {
        // Later runs of the game read the clips rendered by the first one.
        auto cache = std::filesystem::temp_directory_path() / "orbcast-bench-sound-cache";
        // Clears what an interrupted run may have left, so the untimed RenderAll below fills the
        // cache from nothing.
        std::filesystem::remove_all(cache);
        engine::SetSynthCacheFolder(cache);
        RenderAll();
        bench::Result("sound_set_cached_load_ms", BestMs(bench::Pick(5, 1), [] { RenderAll(); }), "ms");
        engine::SetSynthCacheFolder({});
        std::filesystem::remove_all(cache);
    }
    for (bool loopback : {true, false}) {
        Mixer m(loopback);
        // Two seconds of game time as warm-up, which keeps first-use allocations out of the count
        // taken next.
        for (int i = 0; i < 120; ++i) m.Frame(i);
        long long before = bench::AllocCount().load();
        const int frames = 600;
        // One round only: both the time and the allocation count are divided by 600 frames, so 30
        // ms would be reported as 50 us per frame.
        double ms = BestMs(1, [&] {
            for (int i = 0; i < frames; ++i) m.Frame(i);
        });
        const char* name = loopback ? "loopback" : "silent";
        bench::Result(std::string(name) + "_frame_16_sources_us", ms * 1000.0 / frames, "us");
        bench::Result(std::string(name) + "_frame_allocations",
                      double(bench::AllocCount().load() - before) / frames, "count");
    }
    return run.Finish();
}
