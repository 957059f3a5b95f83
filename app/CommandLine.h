#pragma once
// The orbcast command line. Every flag is listed in one table (kFlags in the .cpp),
// which also prints --help.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Result.h"

namespace app {

struct Options {
    bool headless = false;
    int64_t frames = -1;  // -1: until closed (window) or until SIGINT/SIGTERM (headless)
    std::optional<uint64_t> seed;
    std::string dataDir;    // empty: the platform's data directory
    std::string assetsDir;  // empty: found next to the program or in the working directory
    engine::LogLevel logLevel = engine::LogLevel::Info;
    std::string scene = "Scenes/Main";
    std::string recordAudio;  // empty: sound goes to the device (or nowhere, headless)
    struct Screenshot {
        int64_t frame = 0;
        std::string file;
    };
    std::vector<Screenshot> screenshots;  // --screenshot FRAME:FILE, in the order given
    std::string stateOut;                 // --state-out FILE: the game's state as JSON when the run ends
    bool hasSafeArea = false;
    float safeArea[4] = {0, 0, 0, 0};  // x, y, width, height in render pixels
    std::string record;  // --record FILE: write this run's input, frame by frame
    std::string replay;  // --replay FILE: feed a recorded input back, frame by frame
    // --quit-after-level: end the run once the first level played is won or lost and saved.
    bool quitAfterLevel = false;
    // --strict: the first error logged ends the run with exit code 3 (after --state-out).
    bool strict = false;
    // --autoplay: a bot plays through the touch input.
    bool autoplay = false;
    // --autoplay-runner: the bot only runs right (sets autoplay too).
    bool autoplayRunner = false;
    // --report-frames: "frame N T us" on standard output after every frame.
    bool reportFrames = false;
    bool help = false;
};

// The options, or (Malformed) one line naming the flag that cannot be read.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace app
