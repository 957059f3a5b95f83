// Cost of saving: one AddCoin (a committed SQLite write) on the main thread, and opening
// a store that holds 1,000 keys (checks plus loading the cache).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/core/PlayerPreferences.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Turns a failed open into an exception carrying the store's own message, so callers can use the
// returned store without a check.
std::unique_ptr<engine::PrefsStore> Open(const fs::path& dir) {
    auto opened = engine::PrefsStore::Open(dir);
    if (!opened) throw std::runtime_error(opened.Text());
    return std::move(opened).Value();
}

// Writes 250 text keys and 750 integer keys: i = 4 gives text_key_4, i = 5 gives int_key_5 holding
// 185. The store is closed on return, so the caller's next Open starts from the files alone.
void FillThousandKeys(const fs::path& dir) {
    auto store = Open(dir);
    for (int i = 0; i < 1000; ++i) {
        if (i % 4 == 0)
            store->SetText("text_key_" + std::to_string(i), "0-0,3-0,2-1,7-1,12-0");
        else
            store->SetInt("int_key_" + std::to_string(i), i * 37);
    }
}

void BM_AddCoin(benchmark::State& state) {
    bench::TempDir dir;
    auto store = Open(dir.path);
    game::PlayerPreferences::UseStore(store.get());
    auto& prefs = game::PlayerPreferences::Instance();
    for (auto _ : state) prefs.AddCoin(1);
    benchmark::DoNotOptimize(prefs.coins);
    // The store is destroyed on return, so the preferences are pointed away from it first.
    game::PlayerPreferences::UseStore(nullptr);
}
BENCHMARK(BM_AddCoin)->Unit(benchmark::kMicrosecond);

void BM_Open1000Keys(benchmark::State& state) {
    bench::TempDir dir;
    // Filled once, outside the timed loop. Each iteration then times the opening, Size() and the
    // closing of the store at the end of the loop body.
    FillThousandKeys(dir.path);
    for (auto _ : state) {
        auto store = Open(dir.path);
        benchmark::DoNotOptimize(store->Size());
    }
}
BENCHMARK(BM_Open1000Keys)->Unit(benchmark::kMillisecond);

// Nearest-rank percentile for p from 0 to 1; it needs at least one sample. The vector is taken by
// value so that sorting leaves the caller's order alone. With 500 samples and p = 0.5 the index is
// 0.5 * 499 + 0.5 = 250.
double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    size_t i = size_t(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(i, samples.size() - 1)];
}

// Seconds as a double; callers multiply by 1e6 for microseconds or 1e3 for milliseconds.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"addcoin_median_us", "addcoin_p99_us", "open_1000_keys_ms"});
    engine::Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything left over ends the
    // run here.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Per-call figures: the tail matters for a write on the main thread.
    std::vector<double> addCoin;
    {
        bench::TempDir dir;
        auto store = Open(dir.path);
        game::PlayerPreferences::UseStore(store.get());
        auto& prefs = game::PlayerPreferences::Instance();
        for (int i = 0; i < 1000; ++i) prefs.AddCoin(1);  // warm the file and the page cache
        for (int i = 0; i < bench::Pick(20000, 500); ++i) {
            auto start = Clock::now();
            prefs.AddCoin(1);
            // The elapsed time is worked out before push_back runs, so growth of the vector is not
            // part of this sample.
            addCoin.push_back(Since(start) * 1e6);
        }
        game::PlayerPreferences::UseStore(nullptr);
    }
    std::vector<double> open;
    {
        bench::TempDir dir;
        FillThousandKeys(dir.path);
        for (int i = 0; i < bench::Pick(40, 3); ++i) {
            auto start = Clock::now();
            auto store = Open(dir.path);
            // Taken while the store is still open: unlike BM_Open1000Keys, this figure leaves out
            // Size() and the closing.
            open.push_back(Since(start) * 1e3);
            if (store->Size() != 1000) throw std::runtime_error("the store lost keys");
        }
    }
    bench::Result("addcoin_median_us", Percentile(addCoin, 0.5), "us");
    bench::Result("addcoin_p99_us", Percentile(addCoin, 0.99), "us");
    bench::Result("open_1000_keys_ms", Percentile(open, 0.5), "ms");
    return run.Finish();
}
