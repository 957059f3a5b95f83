/*
 * Launches the bot's game on one data folder, kills it at a chosen output line, then reads the
 * store it left. KillAt and KillAtLine choose the arguments and the line, and Kill does the work.
 * launches_ and coins_ carry over between kills, so Faults can hold each outcome against the
 * launches and coins before it.
 */
#include "support/KillRun.h"

#include <csignal>

#include "support/GameProcess.h"
#include "support/RawSqlite.h"

namespace testing_support {

namespace fs = std::filesystem;

KillRun::KillRun(fs::path data, fs::path assets) : data_(std::move(data)), assets_(std::move(assets)) {}

std::vector<std::string> KillRun::Args(uint64_t seed) const {
    return {"--headless", "--autoplay", "--report-frames", "--seed", std::to_string(seed),
            "--assets",   assets_.string(), "--data-dir", data_.string()};
}

int64_t KillRun::Saved(const char* key) const {
    if (!fs::exists(data_ / "prefs.sqlite")) return 0;
    const std::string v = RawSqlite(data_ / "prefs.sqlite").Query("SELECT int_value FROM prefs WHERE key = ?1", {key});
    return v.empty() || v == "NULL" ? 0 : std::stoll(v);
}

KillOutcome KillRun::KillAt(int frame) {
    // The trailing space ends the number: without it, waiting for frame 90 would also match "frame
    // 900".
    return Kill(Args(uint64_t(launches_ + 1)), "frame " + std::to_string(frame) + " ");
}

KillOutcome KillRun::KillAtLine(const std::string& line) {
    std::vector<std::string> args = Args(uint64_t(launches_ + 1));
    args.insert(args.end(), {"--log-level", "debug"});
    return Kill(std::move(args), line);
}

KillOutcome KillRun::Kill(std::vector<std::string> args, const std::string& line) {
    KillOutcome o;
    // RunToEnd raises launches_ too, so after three kills and one full run the next kill is number
    // 5 and expects a launch_count of 5.
    o.kill = ++launches_;
    o.coinsBefore = coins_;
    {
        GameProcess game(args);
        if (game.Started()) {
            o.reachedFrame = game.WaitForLine(line);
            game.Signal(SIGKILL);
            // A game that exited by itself before the signal still yields its own exit code here,
            // so the flag stays false.
            o.endedBySignal = game.Wait() == -1;
        }
        o.output = game.Output();
    }
    // When reading the store throws, the message takes the place of the integrity text, which
    // Faults then reports as damage, and coins_ keeps the last value that was read.
    try {
        o.integrity = RawSqlite(data_ / "prefs.sqlite").Query("PRAGMA integrity_check");
        o.coins = Saved("coin");
        o.launches = Saved("launch_count");
        coins_ = o.coins;
    } catch (const std::exception& e) {
        o.integrity = e.what();
    }
    return o;
}

std::pair<int, std::string> KillRun::RunToEnd(int frames) {
    ++launches_;
    return GameProcess::Run({"--headless", "--frames", std::to_string(frames), "--assets", assets_.string(),
                             "--data-dir", data_.string()});
}

std::vector<std::string> KillRun::Faults(const KillOutcome& o) {
    std::vector<std::string> faults;
    const std::string at = "kill " + std::to_string(o.kill) + ": ";
    if (!o.reachedFrame) faults.push_back(at + "the game never got to the frame it was to be killed at");
    if (!o.endedBySignal) faults.push_back(at + "the game ended before the kill");
    if (o.integrity != "ok") faults.push_back(at + "the store is damaged: " + o.integrity);
    if (o.coins < o.coinsBefore)
        faults.push_back(at + "coins went down from " + std::to_string(o.coinsBefore) + " to " +
                         std::to_string(o.coins));
    if (o.launches != o.kill)
        faults.push_back(at + "launch_count is " + std::to_string(o.launches) + " after " +
                         std::to_string(o.kill) + " launches");
    return faults;
}

}  // namespace testing_support
