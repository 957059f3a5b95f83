/*
 * Writes a file under a temporary name in the target's own folder and renames it into place at the
 * end. The order is Open, any number of Writes, then Commit. Abandon is the shared cleanup for
 * reopening, failures and destruction, and temporary_ is non-empty only while there is a file for
 * it to delete.
 */
#include "engine/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

// When stat fails, id keeps its former value.
bool IdOf(const fs::path& path, FileId& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

Result<void> CheckOutputTarget(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Error(ErrorKind::IoError, target.string() + " exists and is not a regular file");
        return Ok();
    }
    // Made absolute first, because a bare name such as "shot.png" has an empty parent path.
    const fs::path folder = fs::absolute(target).parent_path();
    const bool found = ::stat(folder.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode))
        return Error(found ? ErrorKind::IoError : ErrorKind::NotFound,
                     "the folder " + folder.string() + " of " + target.string() + " does not exist");
    return Ok();
}

OutputFile::~OutputFile() {
    Abandon();
}

Result<void> OutputFile::Open(const fs::path& target) {
    Abandon();
    if (Result<void> checked = CheckOutputTarget(target); !checked) return checked;
    target_ = target;
    for (int n = 0;; ++n) {
        temporary_ = target;
        // The first try for "shot.png" in process 41 is "shot.png.partial-41", the next
        // "shot.png.partial-41-1".
        temporary_ += ".partial-" + std::to_string(::getpid()) + (n ? "-" + std::to_string(n) : "");
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            stream_ = ::fdopen(fd, "wb");
            // The file already exists at this point, so temporary_ stays set for the Abandon below
            // to delete it.
            if (!stream_) ::close(fd);
            break;
        }
        // Only a name already taken is worth another try; other errors end the loop at once.
        if (errno != EEXIST || n > 100) {
            const std::string why = std::strerror(errno);
            // Nothing was created under this name, so it is forgotten; otherwise Abandon would
            // delete somebody else's file.
            temporary_.clear();
            return Error(ErrorKind::IoError, "cannot write " + target.string() + ": " + why);
        }
    }
    if (!stream_) {
        Abandon();
        return Error(ErrorKind::IoError, "cannot write " + target.string());
    }
    size_ = 0;
    failed_ = false;
    return Ok();
}

// A failure sticks: later writes are refused and Commit will not move the file.
bool OutputFile::Write(const void* bytes, size_t count) {
    if (!stream_ || failed_) return false;
    if (count && std::fwrite(bytes, 1, count, stream_) != count) failed_ = true;
    size_ += count;
    return !failed_;
}

Result<void> OutputFile::Commit() {
    if (!stream_) return Error(ErrorKind::IoError, "cannot write " + target_.string());
    // ferror also catches failed writes made directly through Stream().
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_) && !failed_;
    const bool closed = std::fclose(stream_) == 0;
    // fclose releases the stream even when it fails, so the pointer is cleared before Abandon
    // could close it again.
    stream_ = nullptr;
    if (!flushed || !closed) {
        Abandon();
        return Error(ErrorKind::IoError, "cannot write " + target_.string());
    }
    // The target is checked again: it may have become something else meanwhile.
    if (Result<void> checked = CheckOutputTarget(target_); !checked) {
        Abandon();
        return checked;
    }
    // rename replaces the name in one step, and a symbolic link there is itself replaced, not
    // followed.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        Abandon();
        return Error(ErrorKind::IoError, "cannot write " + target_.string() + ": " + why);
    }
    // The temporary name no longer exists, so the destructor has nothing to delete.
    temporary_.clear();
    return Ok();
}

// Can be called repeatedly, and does nothing after a successful Commit. target_ is kept for the
// error messages built afterwards.
void OutputFile::Abandon() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace engine
