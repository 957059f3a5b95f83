// A save (prefs.sqlite) made of arbitrary bytes, opened as the game opens it at start.
// Opening must either read the store or move the file aside and start a fresh one (or
// say why it could not, in its error line); a store that opened must take a write.
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    static const auto dir = fuzz::WorkDir() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);  // the journal and any save moved aside last time
    std::filesystem::create_directories(dir);
    fuzz::WriteInput(dir / engine::PrefsStore::FILE_NAME, data, size);
    auto opened = engine::PrefsStore::Open(dir);
    if (!opened) return 0;
    size_t texts = 0;
    for (const auto& [key, value] : opened.Value()->Rows())
        texts += std::holds_alternative<std::string>(value);
    (void)texts;
    opened.Value()->SetInt("launch_count", opened.Value()->GetInt("launch_count", 0) + 1);
    (void)opened.Value()->RetryUnsaved();
    return 0;
}
