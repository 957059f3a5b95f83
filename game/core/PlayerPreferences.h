#pragma once
// Everything the game remembers between runs goes through PlayerPreferences: the coin
// balance, the level reached, the win, loss and launch counters, the player's name, the
// owned and worn shop items, the reward item and its progress, and the sound and
// vibration switches. Each change is written to the preference store at once.
//
// Saved formats: a single item is "<uid>-<type>" (7-1 is skin 7); an item list joins
// items with commas, no spaces and no trailing comma ("0-0,3-0,2-1"); the empty list is
// the empty text. Order and duplicates are kept as given.
//
// Main thread only.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/ShopItem.h"

namespace engine {
class PrefsStore;
}

namespace game {

// A saved item list or item that does not follow its format. The message names the key,
// the saved text and the piece at fault.
class PreferenceParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlayerPreferences {
public:
    // Keys of the preference store.
    static constexpr std::string_view COIN = "coin";
    static constexpr std::string_view LEVEL = "level";
    static constexpr std::string_view WIN_COUNT = "win_count";
    static constexpr std::string_view LOSE_COUNT = "lose_count";
    static constexpr std::string_view LAUNCH_COUNT = "launch_count";
    static constexpr std::string_view PLAYER_NAME = "player_name";
    static constexpr std::string_view UNLOCK_ITEM = "unlock_item_uid";
    static constexpr std::string_view UNLOCK_ITEM_PROGRESS = "unlock_item_progress";
    static constexpr std::string_view ITEMS = "items";
    static constexpr std::string_view ACTIVE_ITEMS = "active_items";
    static constexpr std::string_view SOUND_MUTED = "sound_muted";
    static constexpr std::string_view HAPTIC_MUTED = "haptic_muted";
    static constexpr std::string_view MUSIC_MUTED = "music_muted";
    static constexpr std::string_view LEFT_HANDED = "left_handed";

    // The single instance, created on first access: it reads the balance and counts this
    // launch (adds 1 to "launch_count" and saves it). A store must be in use.
    static PlayerPreferences& Instance();
    // The store the instance reads and writes, set by the app before anything reaches
    // Instance. Changing it (to another store or to none) ends the current instance; the
    // next access creates a new one, as a new run of the game would. The store must
    // outlive its use here.
    static void UseStore(engine::PrefsStore* store);

    PlayerPreferences(const PlayerPreferences&) = delete;
    PlayerPreferences& operator=(const PlayerPreferences&) = delete;

    // When not -1, the balance starts at this value instead of the saved one.
    const int32_t INITIAL_COIN = -1;
    // The cached balance; always equal to the saved "coin" after any coin operation.
    const int32_t& coins = coins_;
    // This run's launch number (after counting this launch).
    const int32_t& launchCount = launchCount_;

    // Coin operations change the balance and save it. Amounts beyond the 32-bit range
    // stop at its ends.
    int32_t GetCoins() const { return coins_; }
    void AddCoin(int32_t count);
    // Never below 0.
    void ConsumeCoin(int32_t count);
    void UpdateCoins(int32_t count);

    int32_t GetLevel() const;  // counted from 1
    void IncreaseLevel();
    // Saves `level` as the level the player is on (a saved level below 1 is put back to 1).
    void SaveLevel(int32_t level);
    int32_t GetWinCount() const;
    void IncreaseWinCount();
    int32_t GetLoseCount() const;
    void IncreaseLoseCount();

    // The result of a level, saved in one transaction the moment it is won or lost: a
    // win raises the level and the win count and saves the reward item's progress
    // (`unlockProgress`, stopping at 100), a loss raises the loss count; either adds the
    // level's `bonusCoins` to the balance.
    void SaveLevelResult(bool won, int32_t bonusCoins, int32_t unlockProgress);

    std::string GetPlayerName() const;  // "Player" until one is saved
    void UpdatePlayerName(std::string_view newName);

    // The owned items ("items") and the worn items ("active_items"). Reading a saved
    // list that does not follow the format throws PreferenceParseError; saving an item
    // with a negative uid or type throws std::invalid_argument and saves nothing, since
    // such a list could not be read back.
    void SaveItems(const std::vector<ShopItem>& items);
    std::vector<ShopItem> GetSavedItems() const;
    void SaveActiveItems(const std::vector<ShopItem>& items);
    std::vector<ShopItem> GetSavedActiveItems() const;

    // The reward item being filled; none is saved as the empty text.
    void SaveUnlockItem(const std::optional<ShopItem>& item);
    std::optional<ShopItem> GetUnlockItem() const;
    void SaveUnlockItemProgress(int32_t progress);  // percent
    int32_t GetUnlockItemProgress() const;

    // Muted is saved as 1, on as 0; only a saved 1 reads as muted.
    void SaveSoundState(bool isMuted);
    bool IsSoundMuted() const;
    void SaveHapticState(bool isMuted);
    bool IsHapticMuted() const;
    // The music alone (the effects play on), saved the same way; on when never saved.
    void SaveMusicState(bool isMuted);
    bool IsMusicMuted() const;
    // The left-handed layout (joystick bottom left, shop button right): 1 when on; off
    // when never saved.
    void SaveLeftHanded(bool isLeftHanded);
    bool IsLeftHanded() const;

private:
    explicit PlayerPreferences(engine::PrefsStore& store);
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    void SetCoins(int64_t value);
    void SaveList(std::string_view key, const std::vector<ShopItem>& items);
    std::vector<ShopItem> ReadList(std::string_view key) const;

    engine::PrefsStore& store_;
    int32_t coins_ = 0;
    int32_t launchCount_ = 0;
};

}  // namespace game
