// Hours of play: the bot plays two hours of game time headless (432,000 frames of 1/60 s)
// in the real program, from a fresh data folder, and the run is judged as a whole: frame
// times (the game thread's CPU time per frame, from --report-frames; the wall time is
// reported beside it, since it also holds whatever else the machine ran), resident memory,
// levels with no result within five minutes of game time, and error lines. Resident
// memory is compared at the end against two marks: right after the first level, and once
// every island has been played (the first result of level 16, the first level of the last
// island), since each island's look loads the first time it is played. Then the kill
// test's scenario, a hundred times: the bot killed with SIGKILL at a random frame, again
// and again on one data folder; after each kill the store must be whole, no coin lost and
// every launch counted, and a last run must start and end normally.
//
//   soak_bench [--frames N] [--kills K]   (default 432000 and 100; make bench passes only
//                                          benchmark flags)
//
// Ends with RESULT soak_game_hours, soak_frame_p50_us, soak_frame_p99_us (CPU),
// soak_frame_max_us (CPU), soak_frame_wall_p99_us, soak_rss_growth_pct (from every island
// played; from the first level when the run never got there),
// soak_rss_growth_first_level_pct, soak_stuck_levels, soak_errors, soak_levels_played,
// soak_kills and soak_kill_failures.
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

}  // namespace

int main(int argc, char** argv) {
    long long frames = 432000;
    int kills = 100;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--frames") frames = std::atoll(argv[i + 1]);
        if (std::string(argv[i]) == "--kills") kills = std::atoi(argv[i + 1]);
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string game = (self.parent_path() / "orbcast").string();
    const fs::path data = fs::temp_directory_path() / ("orbcast-soak-" + std::to_string(getpid()));
    fs::remove_all(data);

    std::vector<std::string> args{game,         "--headless",
                                  "--autoplay", "--report-frames",
                                  "--seed",     "1",
                                  "--frames",   std::to_string(frames),
                                  "--assets",   (fs::path(ORB_SOURCE_DIR) / "assets").string(),
                                  "--data-dir", data.string()};
    std::vector<char*> argvChild;
    for (std::string& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, game.c_str(), &actions, nullptr, argvChild.data(), environ) != 0) {
        std::fprintf(stderr, "soak_bench: cannot start %s\n", game.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    std::vector<long long> frameUs, frameWallUs;
    frameUs.reserve(size_t(frames));
    frameWallUs.reserve(size_t(frames));
    long rssAfterFirstLevel = 0, rssEveryIsland = 0, rssAtEnd = 0;
    int levels = 0, stuck = 0, errors = 0;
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
                if (number > 1) {  // the first frame builds the scene
                    frameUs.push_back(cpuUs);
                    frameWallUs.push_back(us);
                }
                if (number == frames - 10) rssAtEnd = ResidentKb(pid);
                if (number - lastLevelFrame == 5 * 60 * 60) ++stuck;  // no result in 5 minutes
            } else if (line.rfind("[error]", 0) == 0) {
                ++errors;
                std::fprintf(stderr, "%s\n", line.c_str());
            } else if (line.find("autoplay: level ") != std::string::npos) {
                ++levels;
                lastLevelFrame = frame;
                if (levels == 1) rssAfterFirstLevel = ResidentKb(pid);
                int level = 0;
                if (rssEveryIsland == 0 &&
                    std::sscanf(line.c_str() + line.find("autoplay: level "), "autoplay: level %d", &level) == 1 &&
                    level >= LAST_ISLAND_FIRST_LEVEL)
                    rssEveryIsland = ResidentKb(pid);
                if (levels % 10 == 0)
                    std::fprintf(stderr, "%s (frame %lld, %ld kB resident)\n", line.c_str(), frame, ResidentKb(pid));
            }
        }
        pending.erase(0, start);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    fs::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "soak_bench: the game ended with status %d after frame %lld\n", status, frame);
        ++errors;
    }
    std::sort(frameUs.begin(), frameUs.end());
    std::sort(frameWallUs.begin(), frameWallUs.end());
    const auto at = [](const std::vector<long long>& sorted, double q) {
        return sorted.empty() ? 0.0 : double(sorted[std::min(sorted.size() - 1, size_t(q * sorted.size()))]);
    };
    bench::Result("soak_game_hours", double(frame) / 60.0 / 3600.0, "h");
    bench::Result("soak_frame_p50_us", at(frameUs, 0.5), "us");
    bench::Result("soak_frame_p99_us", at(frameUs, 0.99), "us");
    bench::Result("soak_frame_max_us", frameUs.empty() ? 0.0 : double(frameUs.back()), "us");
    bench::Result("soak_frame_wall_p99_us", at(frameWallUs, 0.99), "us");
    bench::Result("soak_rss_growth_pct",
                  GrowthPct(rssEveryIsland > 0 ? rssEveryIsland : rssAfterFirstLevel, rssAtEnd), "%");
    bench::Result("soak_rss_growth_first_level_pct", GrowthPct(rssAfterFirstLevel, rssAtEnd), "%");
    bench::Result("soak_stuck_levels", stuck, "levels");
    bench::Result("soak_errors", errors, "lines");
    bench::Result("soak_levels_played", levels, "levels");
    if (kills > 0) {
        const int failed = KillSoak(kills, fs::temp_directory_path() / ("orbcast-soak-kill-" + std::to_string(getpid())));
        bench::Result("soak_kills", kills, "kills");
        bench::Result("soak_kill_failures", failed, "kills");
    }
    return 0;
}
