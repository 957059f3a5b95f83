#pragma once
// Shared by the benchmark programs: heap allocation counting and RESULT lines.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace bench {

inline std::atomic<long long>& AllocCount() {
    static std::atomic<long long> n{0};
    return n;
}

// Prints the headline figure in the form run-to-run comparisons read.
inline void Result(const std::string& name, double value, const std::string& unit) {
    std::printf("RESULT %s %.4g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

// Runs `step` `count` times; returns wall time and heap allocations per run.
struct PerRun {
    double microseconds = 0;
    double allocations = 0;
};
template <class F>
PerRun Measure(int count, F&& step) {
    const long long before = AllocCount().load();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) step();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return {us / count, double(AllocCount().load() - before) / count};
}

}  // namespace bench

// Define ORB_BENCH_COUNT_ALLOCATIONS in exactly one benchmark source to count every
// heap allocation of the program.
#ifdef ORB_BENCH_COUNT_ALLOCATIONS
void* operator new(std::size_t n) {
    bench::AllocCount().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
