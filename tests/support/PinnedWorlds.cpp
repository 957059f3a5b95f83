/*
 * Picks the hash column for this build and turns a row of the table into the game's command line.
 */
#include "support/PinnedWorlds.h"

#include <cstring>

#include "support/TestGame.h"

namespace testing_support {

int PinnedColumn() {
    // The optimised builds (dev and release) are pinned; the sanitizer build runs without
    // optimisation and is not.
    if (std::strcmp(ORB_BUILD_TYPE, "Debug") == 0) return -1;
#if defined(__x86_64__)
    const char* arch = "amd64";
#elif defined(__aarch64__)
    const char* arch = "arm64";
#else
    // The empty name equals no column, so the search below ends in -1.
    const char* arch = "";
#endif
    // The index found here also selects the hash within a row: arm64 gives 1, the second entry of
    // hashes.
    for (size_t i = 0; i < std::size(kPinnedColumns); ++i)
        if (std::strcmp(kPinnedColumns[i], arch) == 0) return int(i);
    return -1;
}

std::vector<std::string> PinnedWorldArgs(const PinnedWorld& world, const std::filesystem::path& data,
                                         const std::filesystem::path& stateOut) {
    std::vector<std::string> args{"--headless",  "--assets",    AssetsDir().string(), "--data-dir",
                                  data.string(), "--state-out", stateOut.string()};
    if (world.replay) {
        args.insert(args.end(),
                    {"--replay", (AssetsDir().parent_path() / "tests" / "replays" / world.replay).string()});
    } else {
        args.insert(args.end(), {"--autoplay", "--seed", std::to_string(world.seed)});
    }
    // The bot's row ends as --autoplay --seed 7 --frames 1500, while a recording with frames at -1
    // gets no --frames at all.
    if (world.frames >= 0) args.insert(args.end(), {"--frames", std::to_string(world.frames)});
    return args;
}

}  // namespace testing_support
