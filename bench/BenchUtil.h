#pragma once
// Shared by the benchmark programs: the declared RESULT names and their check, the quick
// mode, heap allocation counting and timing helpers.
//
// Every benchmark declares the names of the RESULT lines it prints, once, at the top of
// main, and ends through Finish:
//
//   int main(int argc, char** argv) {
//       bench::Run run(argc, argv, {"thing_us", "thing_allocations"});
//       ...
//       bench::Result("thing_us", us, "us");
//       return run.Finish();
//   }
//
// Finish fails the run (exit 1) when a declared name was not printed or a printed one
// was not declared, naming each. `--quick` runs every case once,
// briefly, and still prints every RESULT line: `make test` runs each benchmark so, to
// prove it still measures what it says. Its figures are not measurements.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace bench {

inline std::atomic<long long>& AllocCount() {
    static std::atomic<long long> n{0};
    return n;
}

namespace detail {
struct Registry {
    bool quick = false;
    std::vector<std::string> declared, printed, undeclared;
};
inline Registry& State() {
    static Registry r;
    return r;
}
}  // namespace detail

// Whether this run is the quick one.
inline bool Quick() { return detail::State().quick; }

// `full` in a measuring run, `quick` in a quick one.
template <class T>
T Pick(T full, T quick) {
    return Quick() ? quick : full;
}

// Prints the headline figure in the form run-to-run comparisons read. Whole numbers print
// whole (a triangle count of 41,236 stays 41236).
inline void Result(const std::string& name, double value, const std::string& unit) {
    detail::Registry& r = detail::State();
    if (std::find(r.declared.begin(), r.declared.end(), name) == r.declared.end()) r.undeclared.push_back(name);
    r.printed.push_back(name);
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        std::printf("RESULT %s %.0f %s\n", name.c_str(), value, unit.c_str());
    else
        std::printf("RESULT %s %.4g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

// The benchmark program's run: declares its RESULT names, takes `--quick` off the command
// line (so Google Benchmark does not see it) and, in a quick run, asks Google Benchmark
// for a minimal measuring time, so each case runs only a few iterations.
class Run {
public:
    Run(int& argc, char** argv, std::initializer_list<const char*> names) {
        detail::Registry& r = detail::State();
        r = {};
        for (const char* n : names) r.declared.emplace_back(n);
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--quick") == 0) {
                r.quick = true;
                continue;
            }
            argv[kept++] = argv[i];
        }
        if (r.quick) argv[kept++] = quickFlag_;  // where --quick stood
        argc = kept;
        argv[argc] = nullptr;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The names declared and not printed, and those printed and not declared, as one
    // message each; empty when the two lists agree.
    static std::vector<std::string> Mismatches() {
        const detail::Registry& r = detail::State();
        std::vector<std::string> out;
        for (const std::string& n : r.declared)
            if (std::find(r.printed.begin(), r.printed.end(), n) == r.printed.end())
                out.push_back("RESULT " + n + " is declared but was not printed");
        for (const std::string& n : r.undeclared) out.push_back("RESULT " + n + " was printed but is not declared");
        return out;
    }

    // The exit code: `code`, or 1 when the RESULT lines printed are not those declared.
    int Finish(int code = 0) const {
        const std::vector<std::string> problems = Mismatches();
        for (const std::string& p : problems) std::fprintf(stderr, "benchmark check: %s\n", p.c_str());
        return problems.empty() ? code : 1;
    }

private:
    // Replaces `--quick` in argv (which always has room for it there).
    char quickFlag_[32] = "--benchmark_min_time=0.001";
};

// A fresh folder under the system's temporary folder, removed with everything in it when
// it goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbcast-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

// The peak resident memory of this process so far, in KiB (VmHWM of its own status).
inline long PeakResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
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
