// The difficulty curve, measured: every level is played from its start by two players in
// the real program, each from a fresh data folder with the level saved, once per seed:
//   - the casting bot (--autoplay), which fights with the sphere;
//   - the runner bot (--autoplay-runner), which taps start and then only holds right.
// Per level it prints the casting bot's win rate, median time to win and coins, the cause
// of each loss (leap: the last hit point went to a landing; trap; fall), runs with no
// result within five minutes of game time (stuck), and the runner's win rate.
//
//   balance_bench [--seeds N] [--levels A-B] [--jobs J] [--quick]
//                                               (defaults 20, 1-20, all cores)
//
// --quick plays one seed of levels 5 and 6 (a boss level of the first band and a level
// of the second, so every RESULT line has runs behind it); its figures are no measure.
//
// Ends with RESULT bot_win_pct_levels_1_5, bot_win_pct_levels_6_15, bot_win_pct_boss,
// runner_win_pct_from_3, stuck_levels and median_win_s.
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
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

// Passed to posix_spawn so that the game inherits this program's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// At 60 frames a second this is 18000 frames.
constexpr int FIVE_MINUTES = 5 * 60 * 60;  // frames of play before a run counts as stuck
constexpr int START_FRAMES = 240;          // the menu, the start tap and the level's build
constexpr int BOSS_EVERY = 5;

enum class Player { Bot, Runner };

// One game process from plan to result: main fills in what to play, the pid ties it to waitpid,
// and Judge writes the result. A failed run ended abnormally or with a nonzero code; a stuck one
// exited normally without a result line.
struct Run {
    int level = 0;
    int seed = 0;
    Player player = Player::Bot;
    fs::path folder;
    pid_t pid = -1;
    // The result.
    bool won = false, stuck = false, failed = false;
    std::string cause;  // of a loss
    double seconds = 0;
    int coins = 0;
};

pid_t Start(const std::string& game, Run& run) {
    fs::create_directories(run.folder / "data");
    {
        auto store = engine::PrefsStore::Open(run.folder / "data");
        if (!store) {
            std::fprintf(stderr, "balance_bench: %s\n", store.Text().c_str());
            return -1;
        }
        store.Value()->SetInt("level", run.level);
    }
    std::vector<std::string> args{game,
                                  "--headless",
                                  "--quit-after-level",
                                  "--frames",
                                  std::to_string(START_FRAMES + FIVE_MINUTES),
                                  "--assets",
                                  (fs::path(ORB_SOURCE_DIR) / "assets").string(),
                                  "--data-dir",
                                  (run.folder / "data").string()};
    args.insert(args.end(), {run.player == Player::Bot ? "--autoplay" : "--autoplay-runner", "--seed",
                             std::to_string(run.seed)});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (run.folder / "log.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Turns the exit status and the log into the run's result. It has to run before the run's folder
// is deleted.
void Judge(Run& run, int status) {
    // Covers death by a signal as well as a nonzero exit code. The log is printed here because its
    // folder is removed soon after.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failed = true;
        std::ifstream log(run.folder / "log.txt");
        std::stringstream text;
        text << log.rdbuf();
        std::fprintf(stderr, "balance_bench: level %d seed %d ended with status %d:\n%s\n", run.level, run.seed,
                     status, text.str().c_str());
        return;
    }
    // The bot's own line: the result, what lost it, the time from the level's start.
    std::ifstream log(run.folder / "log.txt");
    // For "lost (leap) in 42.5 s, 13 coins" the groups after the outcome are leap, 42.5 and 13. On
    // a win the second group takes no part, so the cause stays empty.
    const std::regex line(R"(autoplay: level \d+ (won|lost \((\w+)[^)]*\)) in ([0-9.]+) s, (\d+) coins)");
    // Stuck until a result line is found; if several match, the last one stands.
    run.stuck = true;
    for (std::string text; std::getline(log, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        run.stuck = false;
        run.won = m[1] == "won";
        run.cause = m[2];
        run.seconds = std::stod(m[3]);
        run.coins = std::stoi(m[4]);
    }
}

// Sorts its own copy, so the caller's order is kept. An even count averages the middle pair: 2, 4,
// 6, 10 gives 5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Starting with 100.0 makes the division floating-point: 3 of 8 is 37.5. An empty group gives 0.
double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"bot_win_pct_levels_1_5", "bot_win_pct_levels_6_15", "bot_win_pct_boss",
                    "runner_win_pct_from_3", "stuck_levels", "median_win_s"});
    engine::Log::SetLevel(engine::LogLevel::Warning);  // not a line per data folder made
    int seeds = bench::Pick(20, 1), first = bench::Pick(1, 5), last = bench::Pick(20, 6);
    int jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seeds") seeds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--jobs") jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--levels" && std::sscanf(argv[++i], "%d-%d", &first, &last) != 2) {
            std::fprintf(stderr, "balance_bench: --levels takes A-B, as in 1-20\n");
            return 2;
        }
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string game = (self.parent_path() / "orbcast").string();
    const fs::path work = fs::temp_directory_path() / ("orbcast-balance-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    std::vector<Run> runs;
    for (int level = first; level <= last; ++level)
        for (int seed = 1; seed <= seeds; ++seed)
            for (Player p : {Player::Bot, Player::Runner}) {
                Run r;
                r.level = level;
                r.seed = seed;
                r.player = p;
                r.folder = work / ((p == Player::Bot ? "bot-" : "runner-") + std::to_string(level) + "-" +
                                   std::to_string(seed));
                runs.push_back(r);
            }

    std::map<pid_t, size_t> running;
    std::map<int, int> left;  // runs per level still to finish
    for (const Run& r : runs) ++left[r.level];
    size_t next = 0;
    int failures = 0;
    auto report = [&](int level) {
        int bot = 0, botWins = 0, runner = 0, runnerWins = 0, stuck = 0;
        std::map<std::string, int> causes, runnerCauses;
        std::vector<double> times, coins;
        for (const Run& r : runs) {
            if (r.level != level) continue;
            if (r.player == Player::Runner) {
                ++runner;
                runnerWins += r.won;
                if (!r.cause.empty()) ++runnerCauses[r.cause];
                continue;
            }
            ++bot;
            stuck += r.stuck;
            if (r.won) {
                ++botWins;
                times.push_back(r.seconds);
            } else if (!r.cause.empty()) {
                ++causes[r.cause];
            }
            coins.push_back(r.coins);
        }
        std::fprintf(stderr,
                     "level %2d: bot wins %3.0f%%, median win %5.1f s, coins %4.1f, losses leap %d trap %d fall "
                     "%d, stuck %d; runner wins %3.0f%% (lost: leap %d trap %d fall %d)\n",
                     level, Pct(botWins, bot), Median(times), Median(coins), causes["leap"], causes["trap"],
                     causes["fall"], stuck, Pct(runnerWins, runner), runnerCauses["leap"], runnerCauses["trap"],
                     runnerCauses["fall"]);
    };
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && int(running.size()) < jobs) {
            Run& r = runs[next];
            r.pid = Start(game, r);
            if (r.pid < 0) {
                std::fprintf(stderr, "balance_bench: cannot start %s\n", game.c_str());
                return 1;
            }
            running[r.pid] = next++;
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Run& r = runs[it->second];
        running.erase(it);
        Judge(r, status);
        failures += r.failed;
        fs::remove_all(r.folder);
        if (--left[r.level] == 0) report(r.level);
    }
    fs::remove_all(work);

    auto winPct = [&](Player p, auto&& pick) {
        int n = 0, wins = 0;
        for (const Run& r : runs)
            if (r.player == p && pick(r.level)) {
                ++n;
                wins += r.won;
            }
        return Pct(wins, n);
    };
    const auto isBoss = [](int level) { return level % BOSS_EVERY == 0; };
    std::vector<double> wins;
    std::map<int, int> stuckPerLevel;
    for (const Run& r : runs) {
        if (r.player != Player::Bot) continue;
        if (r.won) wins.push_back(r.seconds);
        if (r.stuck) stuckPerLevel[r.level] = 1;
    }
    bench::Result("bot_win_pct_levels_1_5", winPct(Player::Bot, [](int l) { return l <= 5; }), "%");
    bench::Result("bot_win_pct_levels_6_15", winPct(Player::Bot, [](int l) { return l >= 6 && l <= 15; }), "%");
    bench::Result("bot_win_pct_boss", winPct(Player::Bot, isBoss), "%");
    bench::Result("runner_win_pct_from_3", winPct(Player::Runner, [](int l) { return l >= 3; }), "%");
    bench::Result("stuck_levels", double(stuckPerLevel.size()), "levels");
    bench::Result("median_win_s", Median(wins), "s");
    return run.Finish(failures ? 1 : 0);
}
