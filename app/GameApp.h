#pragma once
#include <filesystem>

#include "app/CommandLine.h"

namespace engine {
class PrefsStore;
}

namespace app {

// Finds the resource store: --assets, else ./assets, else the source tree's.
std::filesystem::path ResolveAssets(const Options& options);
// Writes the game's state (see game/core/StateSnapshot.h) to `file`; returns an error
// text, empty on success.
std::string WriteStateSnapshot(const std::filesystem::path& file, const engine::PrefsStore& prefs);
// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);

}  // namespace app
