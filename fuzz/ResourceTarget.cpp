// One kind of resource file (ORB_FUZZ_SUFFIX, e.g. ".anim.json") loaded from arbitrary
// bytes through a fresh resource store, as the game loads it. A bad file must end in the
// loader's AssetError or ResourceNotFound (for a resource it names that is not there).
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"
#include "fuzz/FuzzSupport.h"

#ifndef ORB_FUZZ_SUFFIX
#error "ORB_FUZZ_SUFFIX names the kind of file this target loads"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    static const std::string path = std::string("Fuzz/Input") + ORB_FUZZ_SUFFIX;
    const auto& root = fuzz::ResourceStore();
    fuzz::WriteInput(root / path, data, size);
    engine::Resources store(root);
    try {
        store.LoadAny(path);
    } catch (const engine::AssetError&) {
    } catch (const engine::ResourceNotFound&) {
    }
    return 0;
}
