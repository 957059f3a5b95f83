/*
 * Turns game state into integers and short texts in a key-value store and back, checking item
 * texts in both directions. Callers go through Instance, which needs an earlier UseStore and
 * builds the object on first access. Only the coin balance and launch number are cached; other
 * getters read the store each time. Numbers pass through Clamp32, while items pass through
 * FormatItem on the way out and ParseItem on the way in, so the two must agree on the format.
 */
#include "game/core/PlayerPreferences.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Result.h"
#include "engine/prefs/PrefsStore.h"

namespace game {

namespace {

// Borrowed, never deleted here. The instance keeps a reference to the same store.
engine::PrefsStore* currentStore = nullptr;
std::unique_ptr<PlayerPreferences> instance;

// Callers compute in 64 bits and narrow here, so a sum past the range sticks at its end instead of
// wrapping: 2147483647 + 1 stays 2147483647.
int32_t Clamp32(int64_t v) {
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string FormatItem(const ShopItem& item) {
    return std::to_string(item.uid) + "-" + std::to_string(int32_t(item.itemType));
}

// Refuses what ParseItem could not read back: a uid of -3 with type 1 would be written as "-3-1",
// where the hyphen is both sign and separator.
void CheckWritable(const ShopItem& item, std::string_view key) {
    if (item.uid < 0 || int32_t(item.itemType) < 0) {
        throw std::invalid_argument("cannot save the item " + FormatItem(item) + " under " + Quoted(key) +
                                    ": uid and type must not be negative");
    }
}

// A whole decimal number of 0 or more that fits in 32 bits.
bool ParseDecimal(std::string_view text, int32_t& out) {
    // The digit test comes first because from_chars alone would accept a leading minus and stop
    // quietly at the first other character.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Digits alone can still be too large: "2147483648" comes back with an error code and is
    // rejected.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A piece of saved text as an error quotes it: whole when short, its start otherwise, so
// a long damaged list never fills the log.
std::string QuotedPiece(std::string_view piece) {
    constexpr size_t MAX_QUOTED = 40;
    if (piece.size() <= MAX_QUOTED) return Quoted(piece);
    return Quoted(piece.substr(0, MAX_QUOTED)) + "... (" + std::to_string(piece.size()) + " characters)";
}

// Parses one "<uid>-<type>" piece. The error (Malformed) says what is wrong with it, to
// follow the name of the piece.
engine::Result<ShopItem> ParseItem(std::string_view piece) {
    const auto bad = [](std::string fault) {
        return engine::Error(engine::ErrorKind::Malformed, std::move(fault));
    };
    if (piece.empty()) return bad(" is empty");
    // Tested before the search for the separator, which would otherwise find the sign at position
    // 0 and report an empty uid.
    if (piece.front() == '-') return bad(" (" + QuotedPiece(piece) + ") has a negative uid");
    const size_t hyphen = piece.find('-');
    if (hyphen == std::string_view::npos)
        return bad(" (" + QuotedPiece(piece) + ") has no hyphen between uid and type");
    if (piece.find('-', hyphen + 1) != std::string_view::npos)
        return bad(" (" + QuotedPiece(piece) + ") has more than one hyphen");
    int32_t uid = 0;
    int32_t type = 0;
    if (!ParseDecimal(piece.substr(0, hyphen), uid))
        return bad(": the uid " + QuotedPiece(piece.substr(0, hyphen)) + " is not a decimal number");
    if (!ParseDecimal(piece.substr(hyphen + 1), type))
        return bad(": the type " + QuotedPiece(piece.substr(hyphen + 1)) + " is not a decimal number");
    // Types other than Hat and Skin come back as saved; the shop decides what they mean.
    return ShopItem(uid, ItemType(type));
}

}  // namespace

PlayerPreferences& PlayerPreferences::Instance() {
    if (!instance) {
        ORB_ASSERT(currentStore, "PlayerPreferences used before the app opened the preference store");
        // The constructor is private, so std::make_unique could not call it.
        instance.reset(new PlayerPreferences(*currentStore));
    }
    return *instance;
}

void PlayerPreferences::UseStore(engine::PrefsStore* store) {
    // The instance goes before the pointer changes because it refers to the old store. References
    // obtained from Instance earlier, and the coins and launchCount references inside it, end here
    // too.
    instance.reset();
    currentStore = store;
}

PlayerPreferences::PlayerPreferences(engine::PrefsStore& store) : store_(store) {
    // A starting value other than -1 replaces the balance in memory only; the saved coins change
    // with the next coin operation.
    coins_ = INITIAL_COIN != -1 ? INITIAL_COIN : GetInt(COIN, 0);
    const int32_t launches = Clamp32(int64_t(GetInt(LAUNCH_COUNT, 0)) + 1);
    store_.SetInt(LAUNCH_COUNT, launches);
    launchCount_ = launches;
}

int32_t PlayerPreferences::GetInt(std::string_view key, int32_t defaultValue) const {
    return Clamp32(store_.GetInt(key, defaultValue));
}

// Every single coin operation ends here, so the cached balance and the saved one move together.
// The cache is set last: if the store throws, it keeps the old balance.
void PlayerPreferences::SetCoins(int64_t value) {
    const int32_t balance = Clamp32(value);
    store_.SetInt(COIN, balance);  // kept to be saved again if the disk refuses it
    coins_ = balance;
}

void PlayerPreferences::AddCoin(int32_t count) {
    SetCoins(int64_t(coins_) + count);
}
void PlayerPreferences::ConsumeCoin(int32_t count) {
    // Spending more than the balance empties it: 30 coins less 50 gives -20, raised to 0.
    SetCoins(std::max<int64_t>(0, int64_t(coins_) - count));
}
void PlayerPreferences::UpdateCoins(int32_t count) {
    // Replaces the balance with `count`; it does not add to it.
    SetCoins(count);
}

int32_t PlayerPreferences::GetLevel() const {
    return GetInt(LEVEL, 1);
}
void PlayerPreferences::IncreaseLevel() {
    store_.SetInt(LEVEL, Clamp32(int64_t(GetLevel()) + 1));
}
void PlayerPreferences::SaveLevel(int32_t level) {
    store_.SetInt(LEVEL, level);
}
int32_t PlayerPreferences::GetWinCount() const {
    return GetInt(WIN_COUNT, 0);
}
void PlayerPreferences::IncreaseWinCount() {
    store_.SetInt(WIN_COUNT, Clamp32(int64_t(GetWinCount()) + 1));
}
int32_t PlayerPreferences::GetLoseCount() const {
    return GetInt(LOSE_COUNT, 0);
}
void PlayerPreferences::IncreaseLoseCount() {
    store_.SetInt(LOSE_COUNT, Clamp32(int64_t(GetLoseCount()) + 1));
}

// The new values are all worked out from the current ones before anything is written, and the
// cached balance follows only after the write returns. With 100 coins at level 4, a win with a
// bonus of 25 saves 125 coins and level 5. On a loss `unlockProgress` is ignored and the level
// stays.
void PlayerPreferences::SaveLevelResult(bool won, int32_t bonusCoins, int32_t unlockProgress) {
    const int32_t balance = Clamp32(int64_t(coins_) + bonusCoins);
    if (won) {
        store_.SetMany({{COIN, int64_t(balance)},
                        {LEVEL, int64_t(Clamp32(int64_t(GetLevel()) + 1))},
                        {WIN_COUNT, int64_t(Clamp32(int64_t(GetWinCount()) + 1))},
                        {UNLOCK_ITEM_PROGRESS, int64_t(std::min(unlockProgress, 100))}});
    } else {
        store_.SetMany({{COIN, int64_t(balance)}, {LOSE_COUNT, int64_t(Clamp32(int64_t(GetLoseCount()) + 1))}});
    }
    coins_ = balance;
}

std::string PlayerPreferences::GetPlayerName() const {
    return store_.GetText(PLAYER_NAME, "Player");
}
void PlayerPreferences::UpdatePlayerName(std::string_view newName) {
    store_.SetText(PLAYER_NAME, newName);
}

void PlayerPreferences::SaveList(std::string_view key, const std::vector<ShopItem>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // Runs for each item while the text is still being built, so a bad item anywhere in the
        // list throws before the old saved list is touched.
        CheckWritable(items[i], key);
        text += FormatItem(items[i]);
        if (i + 1 < items.size()) text += ',';
    }
    store_.SetText(key, text);
}

std::vector<ShopItem> PlayerPreferences::ReadList(std::string_view key) const {
    const std::string text = store_.GetText(key, "");
    std::vector<ShopItem> items;
    // Empty text means an empty list and must be caught here, since ParseItem treats an empty
    // piece as an error.
    if (text.empty()) return items;
    size_t start = 0;
    for (size_t index = 1;; ++index) {
        const size_t comma = text.find(',', start);
        // For the last piece `comma` is npos, and the huge length that results is cut by substr to
        // the end of the text. A trailing comma, as in "1-0,", leaves an empty last piece, which
        // is reported as malformed.
        const std::string_view piece = std::string_view(text).substr(start, comma - start);
        const engine::Result<ShopItem> item = ParseItem(piece);
        if (!item) {
            // Items are counted from 1 but characters from 0: for "0-0,3-x" the report names item
            // 2 at character 4 of 7. One bad piece fails the whole read, and no partial list is
            // returned.
            throw PreferenceParseError("saved " + Quoted(key) + ", item " + std::to_string(index) +
                                       " (at character " + std::to_string(start) + " of " +
                                       std::to_string(text.size()) + ")" + item.Text());
        }
        items.push_back(item.Value());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

void PlayerPreferences::SaveItems(const std::vector<ShopItem>& items) {
    SaveList(ITEMS, items);
}
std::vector<ShopItem> PlayerPreferences::GetSavedItems() const {
    return ReadList(ITEMS);
}
void PlayerPreferences::SaveActiveItems(const std::vector<ShopItem>& items) {
    SaveList(ACTIVE_ITEMS, items);
}
std::vector<ShopItem> PlayerPreferences::GetSavedActiveItems() const {
    return ReadList(ACTIVE_ITEMS);
}

void PlayerPreferences::SaveUnlockItem(const std::optional<ShopItem>& item) {
    if (!item) {
        store_.SetText(UNLOCK_ITEM, "");
        return;
    }
    // Checked before writing, so a refused item leaves the saved one as it was.
    CheckWritable(*item, UNLOCK_ITEM);
    store_.SetText(UNLOCK_ITEM, FormatItem(*item));
}

std::optional<ShopItem> PlayerPreferences::GetUnlockItem() const {
    const std::string text = store_.GetText(UNLOCK_ITEM, "");
    // No reward item is a normal state, kept apart from damaged text, which throws below.
    if (text.empty()) return std::nullopt;
    const engine::Result<ShopItem> item = ParseItem(text);
    if (!item) throw PreferenceParseError("saved " + Quoted(UNLOCK_ITEM) + item.Text());
    return item.Value();
}

void PlayerPreferences::SaveUnlockItemProgress(int32_t progress) {
    // Stored as given; the cap at 100 belongs to SaveLevelResult.
    store_.SetInt(UNLOCK_ITEM_PROGRESS, progress);
}
int32_t PlayerPreferences::GetUnlockItemProgress() const {
    return GetInt(UNLOCK_ITEM_PROGRESS, 0);
}

// The switches are not cached: a saved change shows at the next read of the store.
void PlayerPreferences::SaveSoundState(bool isMuted) {
    store_.SetInt(SOUND_MUTED, isMuted ? 1 : 0);
}
bool PlayerPreferences::IsSoundMuted() const {
    // Compares the store's value directly, without GetInt, since clamping could not turn another
    // number into 1.
    return store_.GetInt(SOUND_MUTED, 0) == 1;
}
void PlayerPreferences::SaveHapticState(bool isMuted) {
    store_.SetInt(HAPTIC_MUTED, isMuted ? 1 : 0);
}
bool PlayerPreferences::IsHapticMuted() const {
    return store_.GetInt(HAPTIC_MUTED, 0) == 1;
}
void PlayerPreferences::SaveMusicState(bool isMuted) {
    store_.SetInt(MUSIC_MUTED, isMuted ? 1 : 0);
}
bool PlayerPreferences::IsMusicMuted() const {
    return store_.GetInt(MUSIC_MUTED, 0) == 1;
}
void PlayerPreferences::SaveLeftHanded(bool isLeftHanded) {
    store_.SetInt(LEFT_HANDED, isLeftHanded ? 1 : 0);
}
bool PlayerPreferences::IsLeftHanded() const {
    return store_.GetInt(LEFT_HANDED, 0) == 1;
}

}  // namespace game
