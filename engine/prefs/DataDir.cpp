/*
 * Picks the folder for the game's saved data, creates and checks it, and holds it against a second
 * game. ResolveDataDir only works out a path and may give an empty one, which PrepareDataDir turns
 * into an error. DataDirLock::Acquire prepares the folder itself before opening the lock file
 * inside it, and the hold then lasts as long as the returned object.
 */
#include "engine/prefs/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__ANDROID__)
#include <SDL.h>
#endif

namespace engine {

namespace fs = std::filesystem;

fs::path ResolveDataDir(const std::string& requested) {
    if (!requested.empty()) return requested;
#if defined(__ANDROID__)
    // Phones keep app data where the platform says; SDL knows the place.
    if (char* pref = SDL_GetPrefPath("", "orbcast")) {
        fs::path dir = pref;
        SDL_free(pref);
        return dir;
    }
#endif
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "orbcast";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/orbcast";
    return {};
}

Result<void> PrepareDataDir(const fs::path& dir) {
    if (dir.empty())
        return Error(ErrorKind::NotFound, "no data directory: HOME is not set; give one with --data-dir");
    const std::string name = dir.string();
    const fs::path full = fs::absolute(dir).lexically_normal();
    auto cannotCreate = [&](const fs::path& at) {
        // Reads errno, so the lambda has to be called straight after the failing call. A parent
        // that failed is named too; the folder itself is already in the message.
        std::string why = std::strerror(errno);
        if (at != full) why = at.string() + ": " + why;
        return Error(ErrorKind::IoError, "the data directory " + name + " cannot be created: " + why);
    };

    // Walk up to the first folder that exists, then create the missing ones top-down,
    // each private to the player.
    std::vector<fs::path> missing;
    // With only /home/p there, .local/share/orbcast collects orbcast, share and .local, which the
    // next loop creates in reverse. The root is its own parent, so the walk has to stop there by
    // itself.
    for (fs::path p = full; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) break;
        if (errno != ENOENT) return cannotCreate(p);
        missing.push_back(p);
        if (p == p.root_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted: another process may have made the folder meanwhile, or a trailing
        // slash listed it twice.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return cannotCreate(*it);
        // The umask may have taken bits away; the folder is the player's alone either way.
        ::chmod(it->c_str(), 0700);
    }

    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        return Error(ErrorKind::IoError,
                     "the data directory " + name + " cannot be created: " + std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode))
        return Error(ErrorKind::IoError, "the data directory " + name + " is not a folder");
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        return Error(ErrorKind::IoError,
                     "the data directory " + name + " cannot be written: " + std::strerror(errno));
    }
    return Ok();
}

Result<std::unique_ptr<DataDirLock>> DataDirLock::Acquire(const std::filesystem::path& dir) {
    if (Result<void> prepared = PrepareDataDir(dir); !prepared) return prepared.Error();
    const std::filesystem::path file = dir / FILE_NAME;
    // O_CLOEXEC keeps the descriptor out of programs the game starts; one that inherited it would
    // keep the lock after the game ended.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error(ErrorKind::IoError,
                     "cannot open the lock file " + file.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Error(ErrorKind::HeldByAnother, "another game uses the data folder " + dir.string() +
                                                       "; only one game at a time can");
        return Error(ErrorKind::IoError,
                     "cannot lock the data folder " + dir.string() + ": " + std::strerror(why));
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
    ::close(fd_);  // releases the lock
}

}  // namespace engine
