/*
 * Prepares the files and global state that fuzz targets run on. WorkDir makes the scratch folder
 * on first use, and ResourceStore builds its folder of links inside it. Both, like Setup, do their
 * work once through a function-local static, so callers may ask again for each input at little
 * cost.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "game/GameTypes.h"

namespace fuzz {

namespace {
std::filesystem::path MakeWorkDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // Later choices replace earlier ones: the system's temporary folder, then shared memory if
    // writable, then a non-empty ORB_FUZZ_SCRATCH.
    if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    if (const char* env = std::getenv("ORB_FUZZ_SCRATCH"); env && *env) base = env;
    std::string pattern = (base / "orbcast-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so `pattern` holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder under " + base.string());
    return pattern;
}
}  // namespace

const std::filesystem::path& WorkDir() {
    // Never destroyed: the removal at exit runs after the statics' destructors (it was
    // registered before this one finished), so it must not read a destroyed path.
    static const std::filesystem::path* const dir = [] {
        auto* d = new std::filesystem::path(MakeWorkDir());
        std::atexit([] {
            std::error_code ec;
            // remove_all deletes symbolic links without following them, so the asset folders
            // linked by ResourceStore survive. The error code keeps a failure from throwing during
            // exit.
            std::filesystem::remove_all(WorkDir(), ec);
        });
        return d;
    }();
    return *dir;
}

void WriteInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // A failed open is caught here too, as it leaves the stream in a failed state.
    if (!out) throw std::runtime_error("cannot write the fuzz input to " + file.string());
}

std::filesystem::path GameAssets() {
    if (const char* env = std::getenv("ORB_ASSETS"); env && *env) return env;
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

const std::filesystem::path& ResourceStore() {
    static const std::filesystem::path root = [] {
        auto r = WorkDir() / "store";
        std::filesystem::create_directories(r / "Fuzz");
        for (const auto& e : std::filesystem::directory_iterator(GameAssets())) {
            // "Fuzz" already exists as a real folder, so a link of that name would fail. Targets
            // are made absolute because a relative one would be resolved from the link's own
            // folder.
            if (e.is_directory() && e.path().filename() != "Fuzz")
                std::filesystem::create_directory_symlink(std::filesystem::absolute(e.path()),
                                                          r / e.path().filename());
        }
        return r;
    }();
    return root;
}

void Setup() {
    static const bool done = [] {
        engine::Log::SetLevel(engine::LogLevel::Off);
        game::RegisterGameTypes();
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
