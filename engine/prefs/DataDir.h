#pragma once
// The folder where everything the game remembers between runs lives.
#include <filesystem>
#include <string>

namespace engine {

// `requested` when it is not empty (the --data-dir flag), else $XDG_DATA_HOME/orbcast
// (an absolute XDG_DATA_HOME only), else $HOME/.local/share/orbcast. Empty when none of
// these can be found (no HOME).
std::filesystem::path ResolveDataDir(const std::string& requested);

// Creates `dir` if it is missing (every folder it creates gets mode 0700) and checks that
// it is a folder the game can write. Returns a one-line error naming the folder, empty on
// success. An existing folder keeps its mode.
[[nodiscard]] std::string PrepareDataDir(const std::filesystem::path& dir);

}  // namespace engine
