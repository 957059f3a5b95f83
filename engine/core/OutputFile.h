#pragma once
// A file the game writes for the player (a screenshot, a recording, a state snapshot):
// written under a fresh name beside its target, created exclusively and never through a
// link, and moved over the target only once it is whole. A reader never sees half a
// file, and a link or file planted at the temporary name is never written through.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// The identity of a file: its device and inode, which a hard link, a symbolic link or a
// bind mount of its folder share with it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};
// The file `path` names, following links; false when there is none.
bool IdOf(const std::filesystem::path& path, FileId& id);

// What is wrong with `target` as a place to write a file: it exists and is not a regular
// file (a device, a folder, a pipe), or its folder does not exist (NotFound when nothing is
// there).
Result<void> CheckOutputTarget(const std::filesystem::path& target);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // abandons an unfinished file
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses a target CheckOutputTarget refuses; then creates the temporary file.
    // The error names the file.
    Result<void> Open(const std::filesystem::path& target);
    bool IsOpen() const { return stream_ != nullptr; }
    std::FILE* Stream() const { return stream_; }
    // Bytes written so far.
    uint64_t Size() const { return size_; }
    bool Write(const void* bytes, size_t count);
    // Flushes, closes and moves the file over its target; the temporary file is gone
    // either way.
    Result<void> Commit();
    // Deletes the unfinished file; the target stays as it was.
    void Abandon();
    const std::filesystem::path& Target() const { return target_; }

private:
    std::filesystem::path target_, temporary_;
    std::FILE* stream_ = nullptr;
    uint64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace engine
