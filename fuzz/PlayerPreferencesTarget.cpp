// The saved item lists and the reward item, read back from arbitrary saved texts. The
// input's lines are the saved "items", "active_items" and "unlock_item_uid" (missing
// lines: empty). A text that does not follow its format must end in PreferenceParseError.
#include <string>
#include <string_view>

#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/PlayerPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    using game::PlayerPreferences;
    static engine::PrefsStore* store = [] {
        auto opened = engine::PrefsStore::Open(fuzz::WorkDir() / "player");
        if (!opened) throw std::runtime_error(opened.Text());
        PlayerPreferences::UseStore(opened.Value().get());
        return opened.Value().release();
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view keys[] = {PlayerPreferences::ITEMS, PlayerPreferences::ACTIVE_ITEMS,
                                     PlayerPreferences::UNLOCK_ITEM};
    for (std::string_view key : keys) {
        const size_t end = std::min(text.find('\n'), text.size());
        store->SetText(key, text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    auto& prefs = PlayerPreferences::Instance();
    try {
        (void)prefs.GetSavedItems();
    } catch (const game::PreferenceParseError&) {
    }
    try {
        (void)prefs.GetSavedActiveItems();
    } catch (const game::PreferenceParseError&) {
    }
    try {
        (void)prefs.GetUnlockItem();
    } catch (const game::PreferenceParseError&) {
    }
    return 0;
}
