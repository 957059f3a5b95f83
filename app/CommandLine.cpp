/*
 * Turns the program's arguments into an Options value, or into a Malformed error that says which
 * one could not be read. One table of flags drives both jobs here: the parser looks each argument
 * up in it and runs that row's function on the options, and the help text prints the same rows.
 * Arguments are applied from left to right and the first failure ends the parse, so a caller gets
 * either a complete Options or an error. Rules between two flags are checked once all of them have
 * been applied.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

namespace app {

namespace {

// One row of the table. A new flag needs only a new row: parsing and help both pick it up from
// there.
struct Flag {
    const char* name;
    const char* value;  // nullptr: the flag takes no value
    const char* help;
    // Checks the value and stores it; for a flag without a value the string is empty. It runs each
    // time the flag appears, so a repeated flag replaces its earlier value, except --screenshot,
    // which adds to a list.
    std::function<engine::Result<void>(Options&, const std::string&)> apply;
};

// A flag or value that cannot be read.
engine::Error Bad(std::string text) {
    return engine::Error(engine::ErrorKind::Malformed, std::move(text));
}

// Reads the whole string as one number. from_chars stops at the first character it cannot use, so
// the end is compared too: "12x" fails although 12 was read. A leading space or plus sign fails,
// as does a number too large for T. `out` may already be changed when this returns false, so
// callers parse into a local first.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

const std::vector<Flag>& Flags() {
    // Built on the first call and kept for the whole run, so pointers to its rows stay valid. The
    // order of the rows is the order of the help.
    static const std::vector<Flag> flags = {
        {"--help", nullptr, "show this help and exit",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.help = true;
             return engine::Ok();
         }},
        {"--headless", nullptr, "run without a window: fixed 1/60 s frames, no sound device",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.headless = true;
             return engine::Ok();
         }},
        {"--frames", "N", "run N frames, then exit 0 (default: until closed or stopped by a signal)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             int64_t n = 0;
             // The type is signed, so "-5" parses and has to be turned away by the range test; 0
             // is accepted.
             if (!ParseNumber(v, n) || n < 0)
                 return Bad("--frames needs a whole number of 0 or more, not '" + v + "'");
             o.frames = n;
             return engine::Ok();
         }},
        {"--seed", "S", "seed of the game's random generator (default: 1 headless, random in a window)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             uint64_t s = 0;
             // For an unsigned type from_chars takes no minus sign, so "-1" fails here instead of
             // wrapping to a huge seed.
             if (!ParseNumber(v, s)) return Bad("--seed needs a whole number of 0 or more, not '" + v + "'");
             o.seed = s;
             return engine::Ok();
         }},
        {"--data-dir", "DIR",
         "where saved data lives (default: $XDG_DATA_HOME/orbcast or ~/.local/share/orbcast)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--data-dir needs a folder");
             o.dataDir = v;
             return engine::Ok();
         }},
        {"--assets", "DIR",
         "the resource store folder (default: ../share/games/orbcast beside the program when installed, else "
         "./assets, else the one the game was built from)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--assets needs a folder");
             o.assetsDir = v;
             return engine::Ok();
         }},
        {"--log-level", "LEVEL",
         "least severe log lines shown: debug, info, warning, error or off (default: info)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (!engine::ParseLogLevel(v, o.logLevel))
                 return Bad("--log-level must be debug, info, warning, error or off, not '" + v + "'");
             return engine::Ok();
         }},
        {"--screenshot", "FRAME:FILE", "after frame FRAME, write the picture to FILE (PNG); repeatable",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             // The first colon splits the value, so a file name may hold more of them:
             // "60:a:b.png" is frame 60 and file "a:b.png". "60:" is refused because no name
             // follows.
             auto colon = v.find(':');
             int64_t frame = 0;
             if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), frame) || frame < 1 ||
                 colon + 1 >= v.size())
                 return Bad("--screenshot needs FRAME:FILE with a frame number of 1 or more, not '" + v +
                            "'");
             o.screenshots.push_back({frame, v.substr(colon + 1)});
             return engine::Ok();
         }},
        {"--safe-area", "X,Y,W,H", "simulate a notch: the safe area in render pixels (origin bottom-left)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             float r[4] = {};
             size_t start = 0;
             for (int i = 0; i < 4; ++i) {
                 // The first three numbers end at a comma, the last at the end of the string.
                 // "0,0,720" fails for want of a third comma, and in "0,0,720,1280,5" the last
                 // piece is "1280,5", which is not a number.
                 size_t end = i < 3 ? v.find(',', start) : v.size();
                 // from_chars also reads "inf" and "nan", and a nan would pass the test for below
                 // 0, hence the isfinite check.
                 if (end == std::string::npos || !ParseNumber(v.substr(start, end - start), r[i]) ||
                     !std::isfinite(r[i]) || r[i] < 0)
                     return Bad("--safe-area needs four numbers X,Y,W,H of 0 or more, not '" + v + "'");
                 start = end + 1;
             }
             if (r[2] <= 0 || r[3] <= 0)
                 return Bad("--safe-area needs a width and height above 0, not '" + v + "'");
             // The options are written only once all four numbers have passed.
             o.hasSafeArea = true;
             for (int i = 0; i < 4; ++i) o.safeArea[i] = r[i];
             return engine::Ok();
         }},
        {"--scene", "PATH", "the scene to load (default: Scenes/Main)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--scene needs a resource path");
             o.scene = v;
             return engine::Ok();
         }},
        {"--state-out", "FILE",
         "when the run ends, write the game's state (states, level, coins, player, saved keys, world hash) "
         "to FILE as JSON",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--state-out needs a file name");
             o.stateOut = v;
             return engine::Ok();
         }},
        {"--record", "FILE", "write this run's input (pointer and keys of every frame) and its seed to FILE",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--record needs a file name");
             o.record = v;
             return engine::Ok();
         }},
        {"--replay", "FILE",
         "play the input recorded in FILE back, frame by frame, with its seed (headless: ends with its last "
         "frame unless --frames says otherwise)",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--replay needs a file name");
             o.replay = v;
             return engine::Ok();
         }},
        {"--quit-after-level", nullptr,
         "end the run (exit 0) in the frame the first level played is won or lost, once its result is saved",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.quitAfterLevel = true;
             return engine::Ok();
         }},
        {"--report-frames", nullptr,
         "print \"frame N T us C cpu_us W work_us\" (its number, wall time, CPU time and its own work before "
         "waiting for the next frame) on standard output after every "
         "frame, for an outside driver to follow the run",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.reportFrames = true;
             return engine::Ok();
         }},
        {"--strict", nullptr,
         "end the run at the first error logged or delayed call that throws (exit 3), after writing "
         "--state-out; for tests and checks",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.strict = true;
             return engine::Ok();
         }},
        {"--record-audio", "FILE",
         "write what the game plays to FILE (a WAV), mixed in step with game time, not on the sound device",
         [](Options& o, const std::string& v) -> engine::Result<void> {
             if (v.empty()) return Bad("--record-audio needs a file name");
             o.recordAudio = v;
             return engine::Ok();
         }},
        {"--autoplay", nullptr,
         "a bot plays: it taps, runs, casts and takes the rewards through the touch input; one log line a "
         "level (the same seed plays the same game)",
         [](Options& o, const std::string&) -> engine::Result<void> {
             o.autoplay = true;
             return engine::Ok();
         }},
        {"--autoplay-runner", nullptr,
         "the runner bot plays instead: it taps start, then only holds right (never casts), for balance "
         "runs; the same log line a level",
         [](Options& o, const std::string&) -> engine::Result<void> {
             // Set here as well, so the check against --replay covers the runner too.
             o.autoplay = true;
             o.autoplayRunner = true;
             return engine::Ok();
         }},
    };
    return flags;
}

}  // namespace

// Takes "--flag value" and "--flag=value" alike. Every element is read as an option, so the
// program's own name must not be among them. --help does not end the parse: a bad argument after
// it is still an error.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        // Tells "--assets=" (an empty value, which the flag refuses) from "--assets", which takes
        // the next argument.
        bool hasInlineValue = false;
        // Only the first '=' splits, so "--assets=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        const Flag* flag = nullptr;
        for (const auto& f : Flags())
            if (arg == f.name) flag = &f;
        // Quotes args[i], the argument as typed, because `arg` may have been cut at the '='.
        if (!flag) return Bad("unknown option '" + args[i] + "' (see --help)");
        if (flag->value) {
            if (!hasInlineValue) {
                if (i + 1 >= args.size())
                    return Bad(std::string(flag->name) + " needs a value " + flag->value);
                // The next argument is taken whatever it looks like, so "--frames -5" reaches that
                // flag's own range check. Moving i on keeps the value from being read as an
                // option.
                value = args[++i];
            }
        } else if (hasInlineValue) {
            return Bad(std::string(flag->name) + " takes no value");
        }
        if (engine::Result<void> applied = flag->apply(options, value); !applied) return applied.Error();
    }
    // Checked after the loop so that the order of the two flags does not matter.
    if (options.autoplay && !options.replay.empty())
        return Bad("--autoplay and --replay both give the input: use one of them");
    return options;
}

// Lists the flags in table order, with the help in a column where the left part is short enough.
std::string HelpText() {
    std::ostringstream out;
    out << "Usage: orbcast [options]\n"
           "Orbcast: run over arena platforms, conjure a growing magic sphere, burst it to catch\n"
           "and throw enemies.\n\nOptions:\n";
    for (const auto& f : Flags()) {
        std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
        // "  --seed S" is 10 characters and is padded to 22. "  --screenshot FRAME:FILE" is 25, so
        // it gets two spaces instead and its help starts further right.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        out << left << f.help << "\n";
    }
    return out.str();
}

}  // namespace app
