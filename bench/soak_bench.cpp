// Hours of play: the bot plays two hours of game time headless (432,000 frames of 1/60 s)
// in the real program, from a fresh data folder, and the run is judged as a whole: frame
// times (the game thread's CPU time per frame, from --report-frames), resident memory,
// levels with no result within five minutes of game time, and error lines. Resident
// memory is compared at the end against two marks: right after the first level, and once
// every island has been played (the first result of level 16, the first level of the last
// island), since each island's look loads the first time it is played.
//
// Frame times on a shared machine carry whatever else ran meanwhile (the same soak's p99
// has measured anywhere from 300 to 1,100 us here). So the same soak is played again
// (--repeats, 3 in all by default): the game is deterministic, each run plays the same
// frames, and each frame's cost is the least that any run measured. The first run's own
// p99, CPU and wall, is reported beside it.
//
// Then the kill test's scenario, a hundred times: the bot killed with SIGKILL at a random
// frame, again and again on one data folder; after each kill the store must be whole, no
// coin lost and every launch counted, and a last run must start and end normally.
//
//   soak_bench [--frames N] [--kills K] [--repeats R] [--quick]   (default 432000, 100 and
//                                            3; make bench passes only benchmark flags)
//
// --quick plays one level (the first, one seed, once) and kills once: every RESULT line
// is printed, none is a measurement. The run fails (exit 1) when the game could not be
// played or a kill lost anything.
//
// Ends with RESULT soak_game_hours, soak_runs_compared, soak_frame_p50_us,
// soak_frame_p99_us, soak_frame_max_us (each frame's least CPU time over the runs),
// soak_frame_first_run_p99_us, soak_frame_wall_p99_us (the first run alone),
// soak_rss_growth_pct (from every island played; from the first level when the run never
// got there), soak_rss_growth_first_level_pct, soak_stuck_levels, soak_errors,
// soak_levels_played, soak_kills and soak_kill_failures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "support/KillRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Levels 16 to 20 are the last island's.
constexpr int LAST_ISLAND_FIRST_LEVEL = 16;

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double GrowthPct(long from, long to) {
    return from > 0 ? 100.0 * double(to - from) / double(from) : 0.0;
}

// The kill test's scenario `kills` times on a fresh folder; returns the kills that cost
// something (each fault is printed), the last normal run's failure counted as one.
int KillSoak(int kills, const fs::path& data) {
    fs::remove_all(data);
    testing_support::KillRun run(data, fs::path(ORB_SOURCE_DIR) / "assets");
    std::mt19937 random(20261225);
    int failures = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        const int frame = std::uniform_int_distribution<int>(30, 1800)(random);
        const auto faults = testing_support::KillRun::Faults(run.KillAt(frame));
        for (const std::string& f : faults) std::fprintf(stderr, "soak_bench: %s (frame %d)\n", f.c_str(), frame);
        if (!faults.empty()) ++failures;
        if (kill % 25 == 0) std::fprintf(stderr, "soak_bench: %d kills, %d failed\n", kill, failures);
    }
    const auto [code, output] = run.RunToEnd(30);
    if (code != 0 || run.Saved("launch_count") != kills + 1) {
        std::fprintf(stderr, "soak_bench: the run after the kills ended with %d, launch_count %lld:\n%s\n", code,
                     static_cast<long long>(run.Saved("launch_count")), output.c_str());
        ++failures;
    }
    fs::remove_all(data);
    return failures;
}

// One soak: what a run of the game reported, frame by frame.
struct Soak {
    std::vector<long long> cpuUs, wallUs;  // by frame, from the second (the first builds the scene)
    std::vector<std::string> results;      // the bot's level lines, in order
    long rssAfterFirstLevel = 0, rssEveryIsland = 0, rssAtEnd = 0;
    int stuck = 0, errors = 0;
    long long lastFrame = 0;
};

Soak PlayOnce(const std::string& game, long long frames, const fs::path& data, bool progress) {
    Soak soak;
    fs::remove_all(data);
    std::vector<std::string> args{game,         "--headless",
                                  "--autoplay", "--report-frames",
                                  "--seed",     "1",
                                  "--frames",   std::to_string(frames),
                                  "--assets",   (fs::path(ORB_SOURCE_DIR) / "assets").string(),
                                  "--data-dir", data.string()};
    if (bench::Quick()) args.push_back("--quit-after-level");
    std::vector<char*> argvChild;
    for (std::string& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ++soak.errors;
        return soak;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argvChild.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "soak_bench: cannot start %s\n", game.c_str());
        close(pipeFds[0]);
        ++soak.errors;
        return soak;
    }

    soak.cpuUs.reserve(size_t(frames));
    soak.wallUs.reserve(size_t(frames));
    long long lastLevelFrame = 0, frame = 0;
    std::string pending;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = pending.substr(start, end - start);
            long long number = 0, us = 0, cpuUs = 0;
            if (std::sscanf(line.c_str(), "frame %lld %lld us %lld cpu_us", &number, &us, &cpuUs) == 3) {
                frame = number;
                if (number > 1) {
                    soak.cpuUs.push_back(cpuUs);
                    soak.wallUs.push_back(us);
                }
                if (number == frames - 10) soak.rssAtEnd = ResidentKb(pid);
                if (number - lastLevelFrame == 5 * 60 * 60) ++soak.stuck;  // no result in 5 minutes
            } else if (line.rfind("[error]", 0) == 0) {
                ++soak.errors;
                std::fprintf(stderr, "%s\n", line.c_str());
            } else if (const size_t at = line.find("autoplay: level "); at != std::string::npos) {
                soak.results.push_back(line.substr(at));
                lastLevelFrame = frame;
                if (soak.results.size() == 1) soak.rssAfterFirstLevel = ResidentKb(pid);
                int level = 0;
                if (soak.rssEveryIsland == 0 && std::sscanf(line.c_str() + at, "autoplay: level %d", &level) == 1 &&
                    level >= LAST_ISLAND_FIRST_LEVEL)
                    soak.rssEveryIsland = ResidentKb(pid);
                if (progress && soak.results.size() % 10 == 0)
                    std::fprintf(stderr, "%s (frame %lld, %ld kB resident)\n", line.c_str(), frame, ResidentKb(pid));
            }
        }
        pending.erase(0, start);
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    fs::remove_all(data);
    soak.lastFrame = frame;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "soak_bench: the game ended with status %d after frame %lld\n", status, frame);
        ++soak.errors;
    }
    return soak;
}

double Quantile(std::vector<long long> values, double q) {
    if (values.empty()) return 0.0;
    const size_t i = std::min(values.size() - 1, size_t(q * double(values.size())));
    std::nth_element(values.begin(), values.begin() + ptrdiff_t(i), values.end());
    return double(values[i]);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"soak_game_hours", "soak_runs_compared", "soak_frame_p50_us", "soak_frame_p99_us",
                    "soak_frame_max_us", "soak_frame_first_run_p99_us", "soak_frame_wall_p99_us",
                    "soak_rss_growth_pct", "soak_rss_growth_first_level_pct", "soak_stuck_levels", "soak_errors",
                    "soak_levels_played", "soak_kills", "soak_kill_failures"});
    long long frames = bench::Pick(432000LL, 5LL * 60 * 60);
    int kills = bench::Pick(100, 1), repeats = bench::Pick(3, 1);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--frames") frames = std::atoll(argv[i + 1]);
        if (std::string(argv[i]) == "--kills") kills = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string game = (self.parent_path() / "orbcast").string();
    const fs::path data = fs::temp_directory_path() / ("orbcast-soak-" + std::to_string(getpid()));

    // The first soak is judged whole; the repeats play the same frames again (one seed,
    // a deterministic game) and only their frame times count: each frame's cost is the
    // least any run measured, which leaves out what other work on a shared machine
    // added to it. A repeat that played differently is left out of that.
    const Soak first = PlayOnce(game, frames, data, true);
    std::vector<long long> leastUs = first.cpuUs;
    int comparable = 1;
    for (int r = 2; r <= repeats; ++r) {
        std::fprintf(stderr, "soak_bench: frame times again, run %d of %d\n", r, repeats);
        const Soak again = PlayOnce(game, frames, data, false);
        if (again.results != first.results || again.cpuUs.size() != first.cpuUs.size()) {
            std::fprintf(stderr, "soak_bench: run %d played differently from the first; its times are left out\n", r);
            continue;
        }
        ++comparable;
        for (size_t i = 0; i < leastUs.size(); ++i) leastUs[i] = std::min(leastUs[i], again.cpuUs[i]);
    }
    const auto most = [](const std::vector<long long>& v) {
        return v.empty() ? 0.0 : double(*std::max_element(v.begin(), v.end()));
    };
    bench::Result("soak_game_hours", double(first.lastFrame) / 60.0 / 3600.0, "h");
    bench::Result("soak_runs_compared", comparable, "runs");
    bench::Result("soak_frame_p50_us", Quantile(leastUs, 0.5), "us");
    bench::Result("soak_frame_p99_us", Quantile(leastUs, 0.99), "us");
    bench::Result("soak_frame_max_us", most(leastUs), "us");
    bench::Result("soak_frame_first_run_p99_us", Quantile(first.cpuUs, 0.99), "us");
    bench::Result("soak_frame_wall_p99_us", Quantile(first.wallUs, 0.99), "us");
    bench::Result("soak_rss_growth_pct",
                  GrowthPct(first.rssEveryIsland > 0 ? first.rssEveryIsland : first.rssAfterFirstLevel,
                            first.rssAtEnd),
                  "%");
    bench::Result("soak_rss_growth_first_level_pct", GrowthPct(first.rssAfterFirstLevel, first.rssAtEnd), "%");
    bench::Result("soak_stuck_levels", first.stuck, "levels");
    bench::Result("soak_errors", first.errors, "lines");
    bench::Result("soak_levels_played", double(first.results.size()), "levels");
    const int failed =
        kills > 0 ? KillSoak(kills, fs::temp_directory_path() / ("orbcast-soak-kill-" + std::to_string(getpid()))) : 0;
    bench::Result("soak_kills", kills, "kills");
    bench::Result("soak_kill_failures", failed, "kills");
    const bool played = first.lastFrame > 1 && !first.results.empty();
    if (!played) std::fprintf(stderr, "soak_bench: the bot did not play a level to its end\n");
    return run.Finish(played && failed == 0 ? 0 : 1);
}
