/*
 * Checks that saved preferences survive from one run of the game to the next, by comparing what
 * PlayerPreferences returns with what the database file holds. The fixture owns a temporary folder
 * and a store opened on it, and hands that store to the PlayerPreferences singleton. Tests write
 * through the singleton, or straight into the store when they need text the singleton would refuse
 * to save. They then read the row back over a separate SQLite connection, so a value that lives
 * only in memory can't pass for a saved one. Restart closes and reopens the store on the same
 * folder, and what is still there afterwards came from disk.
 */
#include "game/core/PlayerPreferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace {

namespace fs = std::filesystem;
using game::ItemType;
using game::PlayerPreferences;
using game::PreferenceParseError;
using game::ShopItem;

constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();

// Saved data that outlives runs of the game: each Restart ends the run (and its
// PlayerPreferences) and starts the next one on the same folder.
class SavedData : public ::testing::Test {
protected:
    // If the store can't be opened, the fatal failure inside Restart makes GoogleTest skip the
    // test body, so no test starts without a store.
    void SetUp() override { Restart(); }
    // The singleton outlives the fixture, so it has to let go of the store before store_ is
    // destroyed.
    void TearDown() override { PlayerPreferences::UseStore(nullptr); }

    // The order matters: the singleton drops its pointer first, then the old store is destroyed,
    // and only then is the folder opened again. Otherwise the singleton would point at a destroyed
    // store, or two stores would be open on one file.
    void Restart() {
        PlayerPreferences::UseStore(nullptr);
        store_.reset();
        auto opened = engine::PrefsStore::Open(dir_.Path());
        ASSERT_TRUE(opened) << opened.Text();
        store_ = std::move(opened).Value();
        PlayerPreferences::UseStore(store_.get());
    }

    PlayerPreferences& Prefs() { return PlayerPreferences::Instance(); }
    engine::PrefsStore& Store() { return *store_; }
    // The row of `key` as another program reads it from the file: "int|text".
    std::string Saved(const std::string& key) {
        // Opens its own connection on each call, so it sees what has reached the file and not what
        // the store holds in memory. The unused column shows as NULL: "5|NULL" is an integer,
        // "NULL|4-0" a text, and a key without a row gives an empty string.
        return testing_support::RawSqlite(dir_.Path() / engine::PrefsStore::FILE_NAME).Row(key);
    }
    std::string SavedKeys() {
        return testing_support::RawSqlite(dir_.Path() / engine::PrefsStore::FILE_NAME)
            .Query("SELECT key FROM prefs ORDER BY key");
    }
    fs::path File() const { return dir_.Path() / engine::PrefsStore::FILE_NAME; }

private:
    // Members are destroyed in reverse order: the store goes first, while its folder and the log
    // capture still exist.
    testing_support::LogCapture log_;
    testing_support::TempDir dir_;
    std::unique_ptr<engine::PrefsStore> store_;
};

// Turns a list into one string, such as "(4,0)(2,1)", so that two lists compare in one check and a
// mismatch prints readably. The item's gameObject is left out, because it is not part of what is
// saved.
std::string Text(const std::vector<ShopItem>& items) {
    std::string out;
    for (const auto& i : items)
        out += "(" + std::to_string(i.uid) + "," + std::to_string(int(i.itemType)) + ")";
    return out;
}

TEST_F(SavedData, AFreshInstallReadsTheDefaultsAndEachRunCountsOneLaunch) {
    EXPECT_EQ(Prefs().launchCount, 1);
    EXPECT_EQ(Saved("launch_count"), "1|NULL");
    EXPECT_EQ(Prefs().GetCoins(), 0);
    EXPECT_EQ(Prefs().coins, 0);
    EXPECT_EQ(Prefs().GetLevel(), 1);
    EXPECT_EQ(Prefs().GetWinCount(), 0);
    EXPECT_EQ(Prefs().GetLoseCount(), 0);
    EXPECT_EQ(Prefs().GetPlayerName(), "Player");
    EXPECT_TRUE(Prefs().GetSavedItems().empty());
    EXPECT_TRUE(Prefs().GetSavedActiveItems().empty());
    EXPECT_FALSE(Prefs().GetUnlockItem().has_value());
    EXPECT_EQ(Prefs().GetUnlockItemProgress(), 0);
    EXPECT_FALSE(Prefs().IsSoundMuted());
    EXPECT_FALSE(Prefs().IsHapticMuted());
    // The constant differs from the balance of a fresh install, which reads 0 above.
    EXPECT_EQ(Prefs().INITIAL_COIN, -1);
    // Reading the defaults writes nothing; only the launch is counted, once per run.
    EXPECT_EQ(&PlayerPreferences::Instance(), &Prefs());
    // All the getters above have run by now, so a getter that stored its default would show up
    // here as a second key.
    EXPECT_EQ(SavedKeys(), "launch_count");
    EXPECT_EQ(Saved("launch_count"), "1|NULL");

    Prefs().AddCoin(12);
    // Run 1 was counted at the top of the test, so the first Restart here must give 2 and the
    // second 3.
    for (int run = 2; run <= 3; ++run) {
        Restart();
        EXPECT_EQ(Prefs().launchCount, run);
        EXPECT_EQ(Saved("launch_count"), std::to_string(run) + "|NULL");
        EXPECT_EQ(Prefs().coins, 12) << "the balance is read from the save at creation";
    }
}

// Works without the fixture, since each TestGame brings its own data folder. The second round
// would see 5 coins and a launch count of 2 if anything leaked from the first.
TEST(PlayerPreferencesInTestGame, EveryTestGameStartsFromAFreshInstall) {
    for (int game = 0; game < 2; ++game) {
        testing_support::TestGame testGame;
        auto& prefs = PlayerPreferences::Instance();
        EXPECT_EQ(prefs.launchCount, 1);
        EXPECT_EQ(prefs.coins, 0);
        prefs.AddCoin(5);
        // The game is still open at this point, so the coin must reach the file when it is added,
        // not when the game closes.
        testing_support::RawSqlite raw(testGame.DataDir() / engine::PrefsStore::FILE_NAME);
        EXPECT_EQ(raw.Row("coin"), "5|NULL");
        EXPECT_EQ(testGame.Prefs().GetInt("coin", 0), 5);
    }
}

// Each case looks at the balance in three places: the field, the getter and the file. Results are
// held between 0 and MAX: consuming 50 of 30 leaves 0, MAX - 1 plus 5 stays at MAX instead of
// wrapping to a negative number, and consuming MIN from 1 would give 2147483649, which also ends
// at MAX.
TEST_F(SavedData, CoinOperationsKeepTheBalanceAndTheSaveEqual) {
    enum class Op { Add, Consume, Update };
    struct Case {
        const char* name;
        int32_t start;
        Op op;
        int32_t count;
        int32_t expected;
    };
    const Case cases[] = {
        {"add", 30, Op::Add, 20, 50},
        {"add a negative amount", 10, Op::Add, -4, 6},
        {"consume more than the balance", 30, Op::Consume, 50, 0},
        {"consume the whole balance", 30, Op::Consume, 30, 0},
        {"consume part", 100, Op::Consume, 40, 60},
        {"update", 7, Op::Update, 123, 123},
        {"update to zero", 7, Op::Update, 0, 0},
        {"add past the 32-bit range", MAX - 1, Op::Add, 5, MAX},
        {"consume a negative amount past the range", 1, Op::Consume, MIN, MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting balance outright, so no case depends on the one before it.
        Prefs().UpdateCoins(c.start);
        switch (c.op) {
            case Op::Add:
                Prefs().AddCoin(c.count);
                break;
            case Op::Consume:
                Prefs().ConsumeCoin(c.count);
                break;
            case Op::Update:
                Prefs().UpdateCoins(c.count);
                break;
        }
        EXPECT_EQ(Prefs().coins, c.expected);
        EXPECT_EQ(Prefs().GetCoins(), c.expected);
        EXPECT_EQ(Saved("coin"), std::to_string(c.expected) + "|NULL");
    }
    Prefs().UpdateCoins(77);
    Restart();
    EXPECT_EQ(Prefs().coins, 77);
}

// A coin the disk refuses is not a coin lost: the balance goes on from it, and the next
// save that goes through writes it.
TEST_F(SavedData, ACoinWriteThatFailsIsKeptAndSavedOnceTheStoreTakesIt) {
    // The row must exist before the trigger does: the trigger fires on updates of an existing row,
    // and 40 is the value the file keeps while writes are refused.
    Prefs().UpdateCoins(40);
    testing_support::RawSqlite(File()).Query(
        "CREATE TRIGGER refuse_coin BEFORE UPDATE ON prefs WHEN OLD.key = 'coin' "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    // The trigger is part of the database file, so it is still in force after reopening. Its WHEN
    // clause limits it to the coin row, which lets the launch count of the new run through.
    Restart();
    struct Case {
        std::function<void()> write;
        int32_t balance;
    };
    // The cases build on each other and must stay in this order: 40 + 5 = 45, 45 - 2 = 43, then
    // set to 50, then 50 + 1 = 51. If a refused write were forgotten, the second case would give
    // 40 - 2 = 38.
    const Case cases[] = {
        {[this] { Prefs().AddCoin(5); }, 45},
        {[this] { Prefs().ConsumeCoin(2); }, 43},
        {[this] { Prefs().UpdateCoins(50); }, 50},
        {[this] { Prefs().AddCoin(1); }, 51},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(Prefs().coins, c.balance);
        // The store answers with the value it could not write, while the file still holds the old
        // 40.
        EXPECT_EQ(Store().GetInt("coin", -1), c.balance);
        EXPECT_EQ(Saved("coin"), "40|NULL");
        EXPECT_TRUE(Store().Unsaved());
    }
    EXPECT_NE(Store().SaveError().find("disk says no"), std::string::npos) << Store().SaveError();
    // The trigger is still there, so a retry must report failure and keep the value for later.
    EXPECT_FALSE(Store().RetryUnsaved());
    testing_support::RawSqlite(File()).Query("DROP TRIGGER refuse_coin");
    EXPECT_TRUE(Store().RetryUnsaved());
    // Only the latest balance matters: the refused 45, 43 and 50 are not replayed.
    EXPECT_EQ(Saved("coin"), "51|NULL");
    Restart();
    EXPECT_EQ(Prefs().coins, 51);
}

// The three counters share one behaviour and differ in key and in fresh value: level starts at 1,
// the other two at 0. The first increase therefore saves 2 for level and 1 for the others,
// although no row existed before.
TEST_F(SavedData, CountersAddOneToWhatIsSavedWithoutRangeChecks) {
    struct Counter {
        std::string key;
        int32_t fresh;
        std::function<int32_t()> get;
        std::function<void()> increase;
    };
    const Counter counters[] = {
        {"level", 1, [this] { return Prefs().GetLevel(); }, [this] { Prefs().IncreaseLevel(); }},
        {"win_count", 0, [this] { return Prefs().GetWinCount(); }, [this] { Prefs().IncreaseWinCount(); }},
        {"lose_count", 0, [this] { return Prefs().GetLoseCount(); }, [this] { Prefs().IncreaseLoseCount(); }},
    };
    for (const auto& c : counters) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.get(), c.fresh);
        c.increase();
        EXPECT_EQ(Saved(c.key), std::to_string(c.fresh + 1) + "|NULL");
        c.increase();
        EXPECT_EQ(Saved(c.key), std::to_string(c.fresh + 2) + "|NULL");
        EXPECT_EQ(c.get(), c.fresh + 2);

        // Whatever was saved comes back unchanged and counts on from there.
        Store().SetInt(c.key, -3);
        EXPECT_EQ(c.get(), -3);
        c.increase();
        EXPECT_EQ(c.get(), -2);
        // The top of the range is the one limit: adding one to MAX stays at MAX and does not wrap
        // round to MIN.
        Store().SetInt(c.key, MAX);
        c.increase();
        EXPECT_EQ(c.get(), MAX);
        Store().SetText(c.key, "5");  // a whole number as text, as another client may save it
        EXPECT_EQ(c.get(), 5);
        // The fallback is the counter's own fresh value, so level reads 1 here and not 0.
        Store().SetText(c.key, "five");  // not a number: reads as absent
        EXPECT_EQ(c.get(), c.fresh);
    }
}

// An item is written as its uid, a hyphen and its type number, and items are joined by commas.
// Order and duplicates are kept, and type numbers without a named ItemType, such as 5, come back
// as they were.
TEST_F(SavedData, ItemListsAreSavedInTheirTextFormatAndReadBackInOrder) {
    struct Case {
        std::vector<ShopItem> items;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{{4, ItemType::Hat}, {2, ItemType::Skin}}, "4-0,2-1"},
        {{{0, ItemType::Hat}, {3, ItemType::Hat}, {2, ItemType::Skin}}, "0-0,3-0,2-1"},
        {{{1, ItemType::Skin}, {1, ItemType::Skin}}, "1-1,1-1"},
        {{{7, ItemType(5)}}, "7-5"},
        {{{MAX, ItemType::Skin}, {0, ItemType(MAX)}}, "2147483647-1,0-2147483647"},
    };
    struct Key {
        std::string key;
        std::function<void(const std::vector<ShopItem>&)> save;
        std::function<std::vector<ShopItem>()> read;
    };
    const Key keys[] = {
        {"items", [this](const auto& items) { Prefs().SaveItems(items); },
         [this] { return Prefs().GetSavedItems(); }},
        {"active_items", [this](const auto& items) { Prefs().SaveActiveItems(items); },
         [this] { return Prefs().GetSavedActiveItems(); }},
    };
    for (const auto& k : keys) {
        for (const auto& c : cases) {
            SCOPED_TRACE(k.key + " " + Text(c.items));
            k.save(c.items);
            // An empty list is saved as an empty text, giving "NULL|", which is different from
            // having no row at all.
            EXPECT_EQ(Saved(k.key), "NULL|" + c.text);
            EXPECT_EQ(Text(k.read()), Text(c.items));
            // Reading restores the uid and the type only, so the object reference of each item
            // starts out empty.
            for (const auto& item : k.read()) EXPECT_FALSE(item.gameObject);
        }
    }
    // The two lists are separate.
    Prefs().SaveItems({{1, ItemType::Hat}});
    Prefs().SaveActiveItems({{2, ItemType::Skin}});
    EXPECT_EQ(Text(Prefs().GetSavedItems()), "(1,0)");
    EXPECT_EQ(Text(Prefs().GetSavedActiveItems()), "(2,1)");
}

// Items are counted from 1 but characters from 0: in "0-0,7" the bad item is number 2 and starts
// at character 4. The quote narrows to the half that is not a number, as "a" for "a-1", but takes
// in the whole item when the hyphens are wrong, as for "1-0-0".
TEST_F(SavedData, AMalformedSavedListFailsWithAParseErrorNamingKeyItemAndPiece) {
    struct Case {
        const char* text;
        int item;           // which item is at fault, counted from 1
        size_t at;          // where that item starts in the text
        const char* quote;  // what the error quotes of it (empty: the item is empty)
    };
    const Case malformed[] = {
        {",", 1, 0, ""},
        {"0-0,", 2, 4, ""},
        {",0-0", 1, 0, ""},
        {"0-0,,1-1", 2, 4, ""},  // stray commas leave empty pieces
        {"7", 1, 0, "\"7\""},
        {"0-0,7", 2, 4, "\"7\""},  // no hyphen
        {"a-1", 1, 0, "\"a\""},
        {"1-b", 1, 0, "\"b\""},
        {"1-", 1, 0, "\"\""},
        {"-", 1, 0, "\"-\""},
        {"1.5-0", 1, 0, "\"1.5\""},
        {"0x1-0", 1, 0, "\"0x1\""},  // not decimal numbers
        {"-1-0", 1, 0, "\"-1-0\""},
        {"1--1", 1, 0, "\"1--1\""},
        {"1-0-0", 1, 0, "\"1-0-0\""},  // a sign or an extra hyphen
        {" 1-0", 1, 0, "\" 1\""},
        {"1-0 ", 1, 0, "\"0 \""},
        {"1 -0", 1, 0, "\"1 \""},  // spaces are not part of the format
        {"2147483648-0", 1, 0, "\"2147483648\""},
        {"0-0,1-99999999999", 2, 4, "\"99999999999\""},  // beyond 32 bits
    };
    struct Key {
        std::string key;
        std::function<void()> read;
    };
    const Key keys[] = {
        {"items", [this] { (void)Prefs().GetSavedItems(); }},
        {"active_items", [this] { (void)Prefs().GetSavedActiveItems(); }},
    };
    for (const auto& k : keys) {
        for (const Case& c : malformed) {
            SCOPED_TRACE(k.key + " = '" + c.text + "'");
            // Goes straight to the store, because the save methods take items and could not
            // produce these texts.
            Store().SetText(k.key, c.text);
            try {
                k.read();
                ADD_FAILURE() << "read without an error";
            } catch (const PreferenceParseError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("\"" + k.key + "\""), std::string::npos) << what;
                EXPECT_NE(
                    what.find("item " + std::to_string(c.item) + " (at character " + std::to_string(c.at)),
                    std::string::npos)
                    << what;
                // An empty quote in the table means the item itself is empty, and the message must
                // then say so in words. The case "1-" is not one of these: its expected quote is a
                // pair of quotation marks, for the empty type half.
                EXPECT_NE(what.find(*c.quote ? c.quote : "is empty"), std::string::npos) << what;
            }
            EXPECT_EQ(Saved(k.key), std::string("NULL|") + c.text) << "a failed read changes nothing";
        }
    }
}

// A long list is read in one pass, and its error quotes the bad piece, not the list.
TEST_F(SavedData, ALongDamagedListIsReportedByItsBadPieceOnly) {
    std::string text;
    // Each piece ends in a comma, so text.size() is exactly where the item appended next begins.
    // The numbers 0 to 79999 take 388890 digits and each piece adds 3 more characters, so the bad
    // item 80001 starts at character 628890.
    for (int i = 0; i < 80000; ++i) text += std::to_string(i) + "-0,";
    const std::string longPiece(5000, '9');
    Store().SetText("items", text + "x-0");
    try {
        (void)Prefs().GetSavedItems();
        ADD_FAILURE() << "read without an error";
    } catch (const PreferenceParseError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("item 80001 (at character " + std::to_string(text.size())), std::string::npos)
            << what;
        EXPECT_LT(what.size(), 200u) << what;
    }
    // Here the bad piece is itself too long to quote, so the message must stay short and give the
    // piece's length.
    Store().SetText("items", "0-0," + longPiece);
    try {
        (void)Prefs().GetSavedItems();
        ADD_FAILURE() << "read without an error";
    } catch (const PreferenceParseError& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
        EXPECT_NE(std::string(e.what()).find("(5000 characters)"), std::string::npos) << e.what();
    }
    // The last comma has to go, because it would leave an empty item at the end, which is a parse
    // error.
    text.pop_back();
    Store().SetText("items", text);
    EXPECT_EQ(Prefs().GetSavedItems().size(), 80000u);
}

// The reward uses the same text for an item as the lists do, but holds at most one. "7-1,8-1"
// would be a valid list and is an error here.
TEST_F(SavedData, TheRewardItemIsOneItemOrNone) {
    Prefs().SaveUnlockItem(ShopItem(7, ItemType::Skin));
    EXPECT_EQ(Saved("unlock_item_uid"), "NULL|7-1");
    auto item = Prefs().GetUnlockItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->uid, 7);
    EXPECT_EQ(item->itemType, ItemType::Skin);

    // Having no reward is saved as an empty text over the old item; the row stays.
    Prefs().SaveUnlockItem(std::nullopt);
    EXPECT_EQ(Saved("unlock_item_uid"), "NULL|");
    EXPECT_FALSE(Prefs().GetUnlockItem().has_value());

    Prefs().SaveUnlockItemProgress(60);
    EXPECT_EQ(Saved("unlock_item_progress"), "60|NULL");
    EXPECT_EQ(Prefs().GetUnlockItemProgress(), 60);

    for (const char* text : {",", "7", "x-1", "-7-1", "7-1-0", "7-1,8-1", "7-"}) {
        SCOPED_TRACE(text);
        Store().SetText("unlock_item_uid", text);
        try {
            (void)Prefs().GetUnlockItem();
            ADD_FAILURE() << "read without an error";
        } catch (const PreferenceParseError& e) {
            EXPECT_NE(std::string(e.what()).find("\"unlock_item_uid\""), std::string::npos) << e.what();
        }
    }
}

// A minus sign is also the separator: uid -5 would be saved as "-5-0", which the reader rejects.
// Negative uids and types are therefore refused before anything is written, even when a good item
// comes first in the list, and the earlier saves stay as they were.
TEST_F(SavedData, ItemsThatCouldNotBeReadBackAreNotSaved) {
    Prefs().SaveItems({{0, ItemType::Hat}});
    Prefs().SaveUnlockItem(ShopItem(3, ItemType::Hat));
    EXPECT_THROW(Prefs().SaveItems({{1, ItemType::Hat}, {-1, ItemType::Skin}}), std::invalid_argument);
    EXPECT_THROW(Prefs().SaveActiveItems({{1, ItemType(-1)}}), std::invalid_argument);
    EXPECT_THROW(Prefs().SaveUnlockItem(ShopItem(-5, ItemType::Hat)), std::invalid_argument);
    EXPECT_EQ(Saved("items"), "NULL|0-0");
    // No row was ever written for this key, hence the empty string and not "NULL|".
    EXPECT_EQ(Saved("active_items"), "");
    EXPECT_EQ(Saved("unlock_item_uid"), "NULL|3-0");
}

// Muted means that the stored number is exactly 1, not merely something other than zero. A damaged
// or unexpected value leaves sound and haptics on.
TEST_F(SavedData, SwitchesAreMutedOnlyByASavedOne) {
    struct Switch {
        std::string key;
        std::function<void(bool)> save;
        std::function<bool()> muted;
    };
    const Switch switches[] = {
        {"sound_muted", [this](bool m) { Prefs().SaveSoundState(m); },
         [this] { return Prefs().IsSoundMuted(); }},
        {"haptic_muted", [this](bool m) { Prefs().SaveHapticState(m); },
         [this] { return Prefs().IsHapticMuted(); }},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        s.save(true);
        EXPECT_EQ(Saved(s.key), "1|NULL");
        EXPECT_TRUE(s.muted());
        s.save(false);
        EXPECT_EQ(Saved(s.key), "0|NULL");
        EXPECT_FALSE(s.muted());
        for (int64_t stored : {2, -1, 11}) {
            Store().SetInt(s.key, stored);
            EXPECT_FALSE(s.muted()) << stored;
        }
        Store().SetText(s.key, "1");
        EXPECT_TRUE(s.muted()) << "a text 1 reads as its number";
        Store().SetText(s.key, "one");
        EXPECT_FALSE(s.muted()) << "a text that is no number reads as absent";
    }
    // The switches are independent.
    Prefs().SaveSoundState(true);
    Prefs().SaveHapticState(false);
    EXPECT_TRUE(Prefs().IsSoundMuted());
    EXPECT_FALSE(Prefs().IsHapticMuted());
}

// The samples cover a quote mark, a non-ASCII letter, and a name that looks like an item list. The
// empty name must come back empty: the default "Player" is for a missing row, not for an empty
// text.
TEST_F(SavedData, ThePlayersNameIsSavedAsTyped) {
    for (const char* name : {"Zoë, the 'Brave'", "", "1-0,2-1"}) {
        Prefs().UpdatePlayerName(name);
        EXPECT_EQ(Saved("player_name"), std::string("NULL|") + name);
        EXPECT_EQ(Prefs().GetPlayerName(), name);
    }
}

}  // namespace
