#pragma once
// Shared by the benchmark programs: heap allocation counting and RESULT lines.
#include <atomic>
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
