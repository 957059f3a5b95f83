#pragma once
// The game killed outright (SIGKILL: no handler runs, nothing is flushed) while the bot
// plays, again and again on one data folder, and what each kill left behind. The kill
// test runs a few of these; soak_bench runs a hundred. Needs no test framework.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// What one kill left: whether the game got to the frame it was to die at and died of
// the signal, and the store as the next launch finds it.
struct KillOutcome {
    int kill = 0;                // 1 for the first launch on the folder
    bool reachedFrame = false;   // it printed the frame it was killed at
    bool endedBySignal = false;  // and the signal ended it, not an exit
    std::string integrity;       // PRAGMA integrity_check of the store ("ok" when whole)
    int64_t coins = 0;           // the saved "coin"
    int64_t coinsBefore = 0;     // the saved "coin" after the kill before (0 for the first)
    int64_t launches = 0;        // the saved "launch_count"
    std::string output;          // the game's output up to the kill
};

class KillRun {
public:
    // The game is build/<preset>/orbcast; `data` is created on the first launch.
    KillRun(std::filesystem::path data, std::filesystem::path assets);

    // The next launch: the bot plays (seeded with the launch's number) under
    // --report-frames until frame `frame`, then the game is killed and the store read.
    KillOutcome KillAt(int frame);
    // The same, killed as soon as the game logs a line containing `line` (its debug log
    // is on: "state: game WinStage" is the frame a level is won).
    KillOutcome KillAtLine(const std::string& line);
    // A normal headless run of `frames` frames on the same folder: {exit code, output}.
    std::pair<int, std::string> RunToEnd(int frames);

    // What is wrong after `o`: the store damaged, coins lost since the kill before, a
    // launch not counted, a game that never got to its frame or was not ended by the
    // kill. Empty when the kill cost nothing.
    static std::vector<std::string> Faults(const KillOutcome& o);
    // A saved whole number (0 when there is none, or no store yet).
    int64_t Saved(const char* key) const;
    int Launches() const { return launches_; }

private:
    std::vector<std::string> Args(uint64_t seed) const;
    KillOutcome Kill(std::vector<std::string> args, const std::string& line);
    std::filesystem::path data_, assets_;
    int launches_ = 0;
    int64_t coins_ = 0;  // saved after the last kill
};

}  // namespace testing_support
