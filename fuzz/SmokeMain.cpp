// Runs a fuzz target without libFuzzer, as an ordinary program of the test suite: every
// seed once, then a fixed number of inputs made from them by seeded mutations (bit and
// byte changes, JSON tokens put in, cuts, truncations, splices of two seeds). Same seed,
// same inputs: a failure here fails again on the next run.
//
//   fuzz_<target>_smoke [--runs N] [--seed S] [--suffix .anim.json] PATH...
//
// A PATH is a seed file or a folder whose files (recursively; with --suffix, only those
// whose names end so) are seeds. When the target crashes or lets an unexpected exception
// out, the input at fault is written to fuzz-smoke-crash-<target> in the working folder,
// ready for `fuzz_<target> FILE` or the regression corpus.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the crash handler.
const Bytes* current = nullptr;
std::string crashFile;

extern "C" void OnCrash(int sig) {
    if (current) {
        int fd = open(crashFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t ignored = write(fd, current->data(), current->size());
            (void)ignored;
            close(fd);
        }
        const char msg[] = "fuzz smoke: the input at fault is in ";
        ssize_t ignored = write(2, msg, sizeof msg - 1);
        ignored = write(2, crashFile.data(), crashFile.size());
        ignored = write(2, "\n", 1);
        (void)ignored;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// splitmix64: the same numbers with every compiler and library.
struct Rng {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

// Pieces of the files being fuzzed, put in at random places.
const std::string_view TOKENS[] = {"{",
                                   "}",
                                   "[",
                                   "]",
                                   ",",
                                   ":",
                                   "\"",
                                   "null",
                                   "true",
                                   "false",
                                   "0",
                                   "-1",
                                   "1e39",
                                   "-0.0",
                                   "1e-45",
                                   "4294967296",
                                   "9223372036854775807",
                                   "\"\"",
                                   "[]",
                                   "{}",
                                   "\"res:\"",
                                   "\"res:Fuzz/Input\"",
                                   "\\u0000",
                                   "//",
                                   "/*",
                                   "\n",
                                   "-",
                                   "00",
                                   "2147483648",
                                   "\"type\"",
                                   "\"name\"",
                                   "\"components\"",
                                   "\"children\"",
                                   "\"template\"",
                                   "\"events\"",
                                   "[[[[[[[[",
                                   "]]]]]]]]",
                                   "{\"a\":{\"a\":{\"a\":",
                                   "NaN",
                                   "1.5"};

Bytes Mutate(const std::vector<Bytes>& seeds, Rng& rng) {
    Bytes b = seeds[rng.Below(seeds.size())];
    const size_t steps = 1 + rng.Below(4);
    for (size_t s = 0; s < steps; ++s) {
        switch (rng.Below(8)) {
            case 0:  // flip a bit
                if (!b.empty()) b[rng.Below(b.size())] ^= uint8_t(1u << rng.Below(8));
                break;
            case 1:  // any byte
                if (!b.empty()) b[rng.Below(b.size())] = uint8_t(rng.Next());
                break;
            case 2: {  // a token in
                std::string_view t = TOKENS[rng.Below(std::size(TOKENS))];
                b.insert(b.begin() + std::ptrdiff_t(rng.Below(b.size() + 1)), t.begin(), t.end());
                break;
            }
            case 3: {  // a token over what was there
                std::string_view t = TOKENS[rng.Below(std::size(TOKENS))];
                const size_t at = rng.Below(b.size() + 1);
                const size_t n = std::min(t.size(), b.size() - at);
                b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
                b.insert(b.begin() + std::ptrdiff_t(at), t.begin(), t.end());
                break;
            }
            case 4: {  // a cut
                if (b.empty()) break;
                const size_t at = rng.Below(b.size());
                const size_t n = 1 + rng.Below(std::min<size_t>(b.size() - at, 64));
                b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
                break;
            }
            case 5:  // truncated
                b.resize(rng.Below(b.size() + 1));
                break;
            case 6: {  // a splice: this seed's start, another's end
                const Bytes& other = seeds[rng.Below(seeds.size())];
                b.resize(rng.Below(b.size() + 1));
                const size_t from = rng.Below(other.size() + 1);
                b.insert(b.end(), other.begin() + std::ptrdiff_t(from), other.end());
                break;
            }
            default: {  // a piece repeated
                if (b.empty()) break;
                const size_t at = rng.Below(b.size());
                const size_t n = 1 + rng.Below(std::min<size_t>(b.size() - at, 32));
                Bytes piece(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
                const size_t times = 1 + rng.Below(8);
                for (size_t i = 0; i < times; ++i)
                    b.insert(b.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
                break;
            }
        }
    }
    return b;
}

Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Usage() {
    std::fprintf(stderr, "usage: fuzz_<target>_smoke [--runs N] [--seed S] [--suffix SUFFIX] PATH...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long runs = 2000;
    uint64_t seed = 1;
    std::string suffix;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--runs" || a == "--seed" || a == "--suffix") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--suffix") {
                suffix = v;
                continue;
            }
            char* end = nullptr;
            const long long n = std::strtoll(v.c_str(), &end, 10);
            if (*end || n < 0) return Usage();
            if (a == "--runs")
                runs = n;
            else
                seed = uint64_t(n);
        } else if (a.starts_with("--")) {
            return Usage();
        } else if (std::filesystem::is_directory(a)) {
            std::vector<std::filesystem::path> found;
            for (const auto& e : std::filesystem::recursive_directory_iterator(a)) {
                if (e.is_regular_file() && e.path().string().ends_with(suffix)) found.push_back(e.path());
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (std::filesystem::is_regular_file(a)) {
            files.push_back(a);
        } else {
            std::fprintf(stderr, "fuzz smoke: no seed file or folder %s\n", a.c_str());
            return 2;
        }
    }
    std::vector<Bytes> seeds;
    for (const auto& f : files) seeds.push_back(ReadAll(f));
    if (seeds.empty()) seeds.emplace_back();

    crashFile = "fuzz-smoke-crash-" + std::filesystem::path(argv[0]).filename().string();
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, OnCrash);

    for (const Bytes& s : seeds) {
        current = &s;
        LLVMFuzzerTestOneInput(s.data(), s.size());
    }
    Rng rng{seed};
    for (long long i = 0; i < runs; ++i) {
        Bytes input = Mutate(seeds, rng);
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    current = nullptr;
    std::printf("fuzz smoke: %zu seeds and %lld mutated inputs ran clean\n", seeds.size(), runs);
    return 0;
}
