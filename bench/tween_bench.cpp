// Tween update and creation cost, against tweeny (Debian's header-only tween library)
// driving the same number of float tweens in this binary.
//
// Update: N running float tweens (ours: written through a setter, default OutQuad;
// tweeny: the value returned by step(), same ease), stepped by one 16 ms frame per
// iteration. Creation: a float tween with an id and a completion callback, killed in
// batches. Heap allocations are counted by replacing operator new in this binary.
#include <cstdint>  // before tweeny, which uses uint16_t without including it

#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

// ---- allocation counting ----------------------------------------------------------------

namespace {
// Counts every call that reaches the replaced operator new forms below, for the whole program, so
// allocations by the engine, tweeny and the benchmark library all land here. It only grows;
// measurements take the difference between two reads. Relaxed ordering is enough, since the count
// orders no other data.
std::atomic<uint64_t> g_allocations{0};

void* Allocate(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so a request for zero
    // bytes becomes one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Rounds the size up to a multiple of the alignment, as aligned_alloc expects, and raises the
// alignment to at least that of a pointer. For example 20 bytes at alignment 16 become (20 + 15) /
// 16 * 16 = 32. A size of zero becomes one alignment unit.
void* AllocateAligned(size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const size_t align = std::max(size_t(a), sizeof(void*));
    const size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing these operators takes effect across the whole binary. Each new form needs a delete
// form that matches its allocator: both malloc and aligned_alloc memory is released by free, so
// all the deletes below can share one body. Frees are not counted.
void* operator new(size_t n) {
    return Allocate(n);
}
void* operator new[](size_t n) {
    return Allocate(n);
}
void* operator new(size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

constexpr float FRAME_SECONDS = 0.016f;
// The same step as FRAME_SECONDS, as the whole milliseconds that tweeny's integer step() takes.
// Change both together or the two libraries advance by different amounts.
constexpr int32_t FRAME_MS = 16;
constexpr float TWEEN_SECONDS = 60.0f;  // long enough that no tween ends while timed
constexpr int CREATE_BATCH = 1000;

// ---- update -----------------------------------------------------------------------------

void BM_TweenUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene scene(1);
    TweenManager& tweens = scene.Tweens();
    std::vector<float> values(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        // The setters keep raw pointers into values, so the vector must not be resized while the
        // tweens live.
        float* v = &values[size_t(i)];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, TWEEN_SECONDS).SetLoops(-1);
    }
    scene.Frame(FRAME_SECONDS);  // every tween starts (reads its start value)
    // Read after set-up and the first frame, so allocs_per_frame covers only the steady updates.
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        scene.Frame(FRAME_SECONDS);
        // Makes the compiler treat the floats written through the setters as observed, so the
        // stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(state.iterations());
    // kIsRate divides the total by the elapsed seconds and kInvert turns that into seconds per
    // tween. For example 1,000 iterations of 10,000 tweens in 0.5 s give 2e7 per second, inverted
    // to 5e-8 s, which CaptureReporter stores as 50 ns.
    state.counters["per_tween"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(values.data());
}

void BM_TweenyUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(60000).via(tweeny::easing::quadraticOut));
    std::vector<float> values(size_t(n), 0.0f);
    int frames = 0;
    for (auto _ : state) {
        // tweeny returns the value instead of calling a setter; storing it gives both sides one
        // float written per tween and frame.
        for (int i = 0; i < n; ++i) values[size_t(i)] = tweens[size_t(i)].step(FRAME_MS);
        benchmark::ClobberMemory();
        // 3000 frames of 16 ms are 48,000 ms, short of the 60,000 ms duration, so no tween is
        // stepped past its end.
        if (++frames == 3000) {  // tweeny does not loop: start again before the end
            // The rewind is work that the engine's side has no counterpart for, so it stays
            // outside the timing.
            state.PauseTiming();
            for (auto& t : tweens) t.seek(0);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per_tween"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(values.data());
}

// ---- creation ---------------------------------------------------------------------------

void BM_TweenCreate(benchmark::State& state) {
    Scene scene(1);
    TweenManager& tweens = scene.Tweens();
    std::vector<float> values(CREATE_BATCH, 0.0f);
    int completions = 0;
    for (auto _ : state) {
        for (int i = 0; i < CREATE_BATCH; ++i) {
            float* v = &values[size_t(i)];
            tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f)
                .SetEase(Ease::OutSine)
                .SetId("bench")
                .OnComplete([&completions] { ++completions; });
        }
        // Cleaning up is not part of the creation cost. The frame after KillAll lets any work left
        // for the next update happen here rather than in the next timed batch.
        state.PauseTiming();
        tweens.KillAll();
        scene.Frame(FRAME_SECONDS);
        state.ResumeTiming();
    }
    state.counters["per_tween"] = benchmark::Counter(
        double(state.iterations()) * CREATE_BATCH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(completions);
}

void BM_TweenyCreate(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    // clear() keeps the capacity, so with this reserve push_back never reallocates inside the
    // timed part.
    tweens.reserve(CREATE_BATCH);
    int completions = 0;
    for (auto _ : state) {
        for (int i = 0; i < CREATE_BATCH; ++i) {
            tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000).via(tweeny::easing::sinusoidalOut));
            // Stands in for the completion callback of BM_TweenCreate by testing for the end
            // value. Returning false keeps the callback registered. The tweens are never stepped
            // here, so only the cost of attaching it is timed.
            tweens.back().onStep([&completions](float v) {
                if (v >= 1.0f) ++completions;
                return false;
            });
        }
        state.PauseTiming();
        tweens.clear();
        state.ResumeTiming();
    }
    state.counters["per_tween"] = benchmark::Counter(
        double(state.iterations()) * CREATE_BATCH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(completions);
}

// A short warm-up each, so the first benchmark does not pay for a cold machine.
BENCHMARK(BM_TweenUpdate)->Arg(10000)->Arg(64000)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.1);
BENCHMARK(BM_TweenyUpdate)->Arg(10000)->Arg(64000)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.1);
BENCHMARK(BM_TweenCreate)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.1);
BENCHMARK(BM_TweenyCreate)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.1);

// Heap allocations per created tween once the pools are warm: the same creation as
// BM_TweenCreate, counted outside any timing.
double CreateAllocationsPerTween() {
    Scene scene(1);
    TweenManager& tweens = scene.Tweens();
    std::vector<float> values(CREATE_BATCH, 0.0f);
    int completions = 0;
    auto batch = [&] {
        for (int i = 0; i < CREATE_BATCH; ++i) {
            float* v = &values[size_t(i)];
            tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f)
                .SetEase(Ease::OutSine)
                .SetId("bench")
                .OnComplete([&completions] { ++completions; });
        }
    };
    batch();  // warm-up: pools, id table, active list
    tweens.KillAll();
    scene.Frame(FRAME_SECONDS);
    // The warm-up batch is already behind this mark, so first-time growth is not charged to the
    // result.
    const uint64_t before = g_allocations.load();
    const int rounds = 10;
    for (int r = 0; r < rounds; ++r) {
        batch();
        tweens.KillAll();
        scene.Frame(FRAME_SECONDS);
    }
    // Ten rounds of 1,000 tweens make the divisor 10,000, so 500 allocations would read as 0.05.
    // Allocations made by KillAll and the frame in each round are included.
    return double(g_allocations.load() - before) / double(rounds * CREATE_BATCH);
}

// The console table without colours (so the RESULT lines start clean), remembering
// each run's time per tween.
// The same for sequences of two tweens and a callback (per sequence).
double SequenceAllocationsPerSequence() {
    Scene scene(1);
    TweenManager& tweens = scene.Tweens();
    std::vector<float> values(2 * CREATE_BATCH, 0.0f);
    int calls = 0;
    auto batch = [&] {
        for (int i = 0; i < CREATE_BATCH; ++i) {
            // Each sequence owns two neighbouring floats: i = 3 uses values[6] and values[7].
            float* a = &values[size_t(2 * i)];
            float* b = a + 1;
            tweens.NewSequence()
                .Append(tweens.To([a] { return *a; }, [a](float x) { *a = x; }, 1.0f, 0.5f))
                .Join(tweens.To([b] { return *b; }, [b](float x) { *b = x; }, 1.0f, 0.25f).SetDelay(0.1f))
                .AppendCallback([&calls] { ++calls; })
                .SetId("popTextSeq");
        }
    };
    batch();
    tweens.KillAll();
    scene.Frame(FRAME_SECONDS);
    const uint64_t before = g_allocations.load();
    const int rounds = 10;
    for (int r = 0; r < rounds; ++r) {
        batch();
        // Unlike CreateAllocationsPerTween, each round runs a frame before the kill, so
        // allocations made when the sequences are first updated count as well.
        scene.Frame(FRAME_SECONDS);
        tweens.KillAll();
        scene.Frame(FRAME_SECONDS);
    }
    // The divisor counts sequences, not tweens: the two tweens and the callback are charged
    // together to one sequence.
    return double(g_allocations.load() - before) / double(rounds * CREATE_BATCH);
}

// Prints the usual table and also keeps each run's per_tween counter, converted from seconds to
// nanoseconds, for main to look up by benchmark name once all runs are done.
class CaptureReporter : public benchmark::ConsoleReporter {
public:
    // Passing OO_Tabular alone leaves the colour option off.
    CaptureReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> nsPerTween;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregates such as mean or median are skipped; only measured runs are stored. With
            // repetitions, the last one overwrites the earlier ones under the same name.
            if (r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("per_tween");
            if (it == r.counters.end()) continue;
            std::string name = r.benchmark_name();
            // The warm-up setting is part of the reported name, so
            // "BM_TweenUpdate/10000/min_warmup_time:0.100" is stored as "BM_TweenUpdate/10000",
            // the key main asks for. When the suffix is absent, find gives npos and the whole name
            // is kept.
            name = name.substr(0, name.find("/min_warmup_time"));
            nsPerTween[name] = it->second.value * 1e9;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"tween_update_ns_10k", "tweeny_update_ns_10k", "tweeny_update_ns", "tween_create_ns", "tweeny_create_ns", "tween_sequence_create_allocs", "tween_update_ratio_vs_tweeny", "tween_update_ns", "tween_create_allocs"});
    // Initialize removes the benchmark flags it recognises from argv, so whatever is left makes
    // the next check stop with exit code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CaptureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark that did not run, for example because a filter excluded it, reads as 0.
    auto ns = [&](const char* name) {
        auto it = reporter.nsPerTween.find(name);
        return it == reporter.nsPerTween.end() ? 0.0 : it->second;
    };
    const double ours10k = ns("BM_TweenUpdate/10000"), ours64k = ns("BM_TweenUpdate/64000");
    const double peer10k = ns("BM_TweenyUpdate/10000"), peer64k = ns("BM_TweenyUpdate/64000");
    // A size whose tweeny time is missing contributes 0 instead of dividing by zero. With 30
    // against 20 ns at 10k and 40 against 32 ns at 64k, the ratios are 1.5 and 1.25, and 1.5 is
    // reported.
    const double ratio =
        std::max(peer10k > 0 ? ours10k / peer10k : 0.0, peer64k > 0 ? ours64k / peer64k : 0.0);
    bench::Result("tween_update_ns_10k", ours10k, "ns");
    bench::Result("tweeny_update_ns_10k", peer10k, "ns");
    bench::Result("tweeny_update_ns", peer64k, "ns");
    bench::Result("tween_create_ns", ns("BM_TweenCreate"), "ns");
    bench::Result("tweeny_create_ns", ns("BM_TweenyCreate"), "ns");
    // Both allocation figures are measured by direct calls with a scene of their own, after the
    // timed benchmarks, so a benchmark filter does not affect them.
    bench::Result("tween_sequence_create_allocs", SequenceAllocationsPerSequence(), "count");
    // The worse of the two sizes.
    bench::Result("tween_update_ratio_vs_tweeny", ratio, "x");
    bench::Result("tween_update_ns", ours64k, "ns");
    bench::Result("tween_create_allocs", CreateAllocationsPerTween(), "count");
    return run.Finish();
}
