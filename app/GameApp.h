#pragma once
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Result.h"
#include "engine/platform/Window.h"

namespace engine {
class PrefsStore;
class Scene;
}  // namespace engine

namespace app {

// Finds the resource store: --assets; else the installed one beside the game's own program
// (`self`, <prefix>/games/orbcast, reads <prefix>/share/games/orbcast); a game built to be
// installed stops there. A game run from its build folder then takes ./assets, else the
// source tree's.
std::filesystem::path ResolveAssets(const Options& options, const std::filesystem::path& self);
// The same for this very program (/proc/self/exe).
std::filesystem::path ResolveAssets(const Options& options);
// Whether this program was built to be installed, reading only the resources beside it.
bool BuiltToBeInstalled();
// Writes the game's state (see app/StateSnapshot.h) and the world's hash as
// "worldHash" (see app/WorldHash.h) to `file`; the error names the file.
engine::Result<void> WriteStateSnapshot(const std::filesystem::path& file, const engine::PrefsStore& prefs,
                                        const engine::Scene& scene);
// What the game does when the system sends it away or ends it: sent to the background in
// play, it opens the pause (as the pause button does) so the player comes back to a
// stopped game; sent away or ended, it folds the store's journal into its file so the
// file alone holds everything (each value is committed the moment it changes already).
void OnLifeEvent(engine::Scene& scene, engine::PrefsStore& prefs, engine::LifeEvent event);
// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);

}  // namespace app
