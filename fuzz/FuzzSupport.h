#pragma once
// What the fuzz targets share: a scratch folder per process where each input is written
// as the file its loader reads, and a small resource store whose folders are those of the
// game's own store (so that an input naming a real mesh, texture or template finds it)
// beside a "Fuzz" folder holding the input.
//
// Each target defines LLVMFuzzerTestOneInput; libFuzzer (make fuzz) or the smoke driver
// (SmokeMain.cpp, run by the test suite) calls it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// This process's scratch folder, made on first use (in /dev/shm when it can, so that the
// many small writes stay in memory) and removed when the process ends normally.
const std::filesystem::path& WorkDir();
// Replaces `file` with exactly these bytes.
void WriteInput(const std::filesystem::path& file, const uint8_t* data, size_t size);
// The game's resource store: $ORB_ASSETS, else the source tree's assets folder.
std::filesystem::path GameAssets();
// The fuzz resource store: WorkDir()/store, each top folder of GameAssets() linked in,
// and an empty "Fuzz" folder of its own for inputs.
const std::filesystem::path& ResourceStore();
// Registers the engine's and game's types and quiets the log, once.
void Setup();

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
