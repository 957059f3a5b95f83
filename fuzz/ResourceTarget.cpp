// One kind of resource file (ORB_FUZZ_SUFFIX, e.g. ".anim.json") loaded from arbitrary
// bytes as the game loads it. A bad file must end in the loader's AssetError, or in
// ResourceNotFound for a resource it names that is not there.
//
// The store lives across inputs, so that the game's own resources an input names (music
// rendered at load, fonts, meshes) load once and not for every input: each input is a new
// file, Fuzz/<n>/Input<suffix>, and the whole cache is dropped every CACHE_INPUTS inputs.
// (An input naming another input's path may therefore find it; nothing else carries over.)
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"
#include "fuzz/FuzzSupport.h"

#ifndef ORB_FUZZ_SUFFIX
#error "ORB_FUZZ_SUFFIX names the kind of file this target loads"
#endif

namespace {
constexpr unsigned CACHE_INPUTS = 2048;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    static const auto& root = fuzz::ResourceStore();
    static engine::Resources store(root);
    static unsigned inputs = 0;
    const unsigned slot = inputs++ % CACHE_INPUTS;
    if (slot == 0) store.ClearCache();
    const std::string folder = "Fuzz/" + std::to_string(slot);
    const std::string path = folder + "/Input" + ORB_FUZZ_SUFFIX;
    std::filesystem::create_directories(root / folder);
    fuzz::WriteInput(root / path, data, size);
    try {
        store.LoadAny(path);
    } catch (const engine::AssetError&) {
    } catch (const engine::ResourceNotFound&) {
    }
    return 0;
}
