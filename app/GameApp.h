#pragma once
#include <filesystem>

#include "app/CommandLine.h"

namespace app {

// Finds the resource store: --assets, else ./assets, else the source tree's.
std::filesystem::path ResolveAssets(const Options& options);
// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);

}  // namespace app
