#pragma once
// The folder where everything the game remembers between runs lives.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// `requested` when it is not empty (the --data-dir flag), else $XDG_DATA_HOME/orbcast
// (an absolute XDG_DATA_HOME only), else $HOME/.local/share/orbcast. Empty when none of
// these can be found (no HOME).
std::filesystem::path ResolveDataDir(const std::string& requested);

// Creates `dir` if it is missing (every folder it creates gets mode 0700) and checks that
// it is a folder the game can write; the error is one line naming the folder (NotFound when
// no folder was given). An existing folder keeps its mode.
Result<void> PrepareDataDir(const std::filesystem::path& dir);

// An exclusive hold on a data folder for as long as it lives: an advisory lock (flock) on
// the file "orbcast.lock" in the folder. Two games on one folder would each keep their own
// copy of the store and overwrite each other's coins, so the second one must not start.
// The lock goes with the process, however it ends (a kill included).
class DataDirLock {
public:
    static constexpr const char* FILE_NAME = "orbcast.lock";

    // Prepares the folder (PrepareDataDir) and takes the lock without waiting. The error is
    // one line naming the folder; HeldByAnother when another process holds it.
    static Result<std::unique_ptr<DataDirLock>> Acquire(const std::filesystem::path& dir);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine
