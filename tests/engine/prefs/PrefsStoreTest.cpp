/*
 * Runs PrefsStore and the data folder code against real SQLite files in temporary folders. A test
 * usually brings a folder into some state through the store or a raw SQLite connection, opens the
 * store, and compares what the getters return, what a raw connection reads from the file, and what
 * was logged. An open store keeps other stores off its file, so a test must let one store go
 * before it opens the same folder again; raw connections are not bound by that hold and may look
 * in meanwhile. Tests that expect nothing to be moved aside use OpenStore, while those that expect
 * a refusal or a moved file call PrefsStore::Open themselves.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>

#include "engine/prefs/DataDir.h"
#include "support/LogCapture.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using testing_support::LogCapture;
using testing_support::RawSqlite;
using testing_support::TempDir;

// Opens the store for tests in which the existing file must be accepted as it is. A refused open
// is recorded as a failure and gives null, and since ADD_FAILURE does not end the calling test,
// the test itself goes on. A store that opened only after moving a file aside is returned too, but
// also counts as a failure.
std::unique_ptr<PrefsStore> OpenStore(const fs::path& dir) {
    auto opened = PrefsStore::Open(dir);
    if (!opened) {
        ADD_FAILURE() << opened.Text();
        return nullptr;
    }
    EXPECT_TRUE(opened.Value()->MovedAside().empty()) << opened.Value()->MovedAside();
    // The unique_ptr cannot be copied, so the result is turned into an rvalue to let the store be
    // moved out of it.
    return std::move(opened).Value();
}

// Reads in binary so that saves can be compared byte for byte. A file that cannot be opened gives
// an empty string, the same as a file with no bytes.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held, because an ofstream truncates by default. The stream's
// destructor flushes and closes it, so the bytes are in place once this returns.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Drops the file type bits and keeps the permission, setuid, setgid and sticky bits, so a result
// can be compared directly with a value such as 0700. If stat fails, the test is marked as failed.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST(PrefsStore, ValuesSurviveReopeningAndAreStoredInTheOpenFormat) {
    LogCapture log;
    TempDir dir;
    struct IntCase {
        std::string key;
        int64_t value;
    };
    struct TextCase {
        std::string key;
        std::string value;
    };
    // Keys and values that would break SQL built from text, and the ends of the ranges.
    const std::vector<IntCase> ints = {
        {"coin", 0},
        {"level", -1},
        {"big", std::numeric_limits<int64_t>::max()},
        {"small", std::numeric_limits<int64_t>::min()},
        {"it's; DROP TABLE prefs; --", 7},
        {"", 3},
    };
    // The "nul" value is built with an explicit length of 3, because a std::string made from the
    // bare literal would stop after "a" and the embedded zero byte would never be tested.
    const std::vector<TextCase> texts = {
        {"player_name", "Zoë «the Brave»"},
        {"empty", ""},
        {"quote", "'); DELETE FROM prefs; --"},
        {"nul", std::string("a\0b", 3)},
    };
    {
        // This store lives in a block of its own: it must be closed before the same folder is
        // opened again below, or the second open would be refused as held by another.
        auto store = OpenStore(dir.Path());
        for (const auto& c : ints) store->SetInt(c.key, c.value);
        for (const auto& c : texts) store->SetText(c.key, c.value);
        // No key occurs in both lists, so the size is their sum: 6 integers and 4 texts make 10.
        EXPECT_EQ(store->Size(), ints.size() + texts.size());
    }
    auto store = OpenStore(dir.Path());
    EXPECT_EQ(store->Size(), ints.size() + texts.size());
    // The listing holds every row once with the value of its own type.
    EXPECT_EQ(store->Rows().size(), ints.size() + texts.size());
    // at() throws for a missing key and std::get throws when the row holds the other type, so this
    // line checks presence and type as well as value.
    for (const auto& c : ints) EXPECT_EQ(std::get<int64_t>(store->Rows().at(c.key)), c.value) << c.key;
    for (const auto& c : texts) EXPECT_EQ(std::get<std::string>(store->Rows().at(c.key)), c.value) << c.key;
    RawSqlite raw(dir.Path() / "prefs.sqlite");
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetInt(c.key, 42), c.value);
        // Row gives the two value columns as "int|text", with NULL for an unset one. The key
        // "level" must therefore read "-1|NULL": an integer write leaves the text column null, not
        // merely blank.
        EXPECT_EQ(raw.Row(c.key), std::to_string(c.value) + "|NULL");
    }
    for (const auto& c : texts) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetText(c.key, "default"), c.value);
        EXPECT_EQ(raw.Row(c.key), "NULL|" + c.value);
    }
    // SQLite keeps the text of the CREATE TABLE statement, so even a change of spacing in the
    // store's schema fails here.
    EXPECT_EQ(raw.Query("SELECT sql FROM sqlite_master"),
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)\n"
              "NULL");  // the primary key's automatic index
    EXPECT_EQ(raw.Query("PRAGMA user_version"), "1");
    // WAL mode is recorded in the database file itself, which is why a separate connection can see
    // that the store switched it on.
    EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
}

TEST(PrefsStore, EachWriteIsCommittedBeforeItReturns) {
    LogCapture log;
    TempDir dir;
    // Locals are destroyed in reverse order, so the store closes its files before the destructor
    // of dir runs.
    auto store = OpenStore(dir.Path());
    RawSqlite outside(dir.Path() / "prefs.sqlite");
    for (int64_t v : {1, 2, 3}) {
        store->SetInt("coin", v);
        // A second connection sees only committed data. Had SetInt returned with its transaction
        // still open, the row would show the previous value here, for example "1|NULL" after the
        // write of 2.
        EXPECT_EQ(outside.Row("coin"), std::to_string(v) + "|NULL");
    }
    store->SetText("player_name", "Ada");
    EXPECT_EQ(outside.Row("player_name"), "NULL|Ada");
}

TEST(PrefsStore, ReadingTheOtherTypeOrAnAbsentKeyGivesTheDefault) {
    LogCapture log;
    TempDir dir;
    auto store = OpenStore(dir.Path());
    RawSqlite raw(dir.Path() / "prefs.sqlite");
    store->SetInt("number", 5);
    store->SetText("name", "Ada");
    EXPECT_EQ(store->GetText("number", "none"), "none");
    EXPECT_EQ(store->GetInt("name", -9), -9);
    EXPECT_EQ(store->GetInt("absent", 11), 11);
    EXPECT_EQ(store->GetText("absent", "x"), "x");

    // A write of the other type replaces the value and clears the old column.
    store->SetText("number", "five");
    store->SetInt("name", 1);
    // "five" is text that does not spell a number, so GetInt falls back to its default. Text that
    // does spell one is read as a number, as the '1009' case further down shows.
    EXPECT_EQ(store->GetInt("number", -1), -1);
    EXPECT_EQ(store->GetText("number", ""), "five");
    EXPECT_EQ(store->GetText("name", "none"), "none");
    EXPECT_EQ(store->GetInt("name", -1), 1);
    EXPECT_EQ(raw.Row("number"), "NULL|five");
    EXPECT_EQ(raw.Row("name"), "1|NULL");
    // Four writes went to two keys; a write of the other type replaces the row instead of adding a
    // second one.
    EXPECT_EQ(store->Size(), 2u);
}

TEST(PrefsStore, RowsWrittenByAnotherToolThatAreNeitherTypeReadAsUnsetAndAreKept) {
    TempDir dir;
    LogCapture log;
    // Only creates the file and its table. The returned pointer is a temporary, so the store is
    // closed again at the end of this statement.
    OpenStore(dir.Path());
    {
        RawSqlite raw(dir.Path() / "prefs.sqlite");
        // SQLite stores 2.5 as a real even in an INTEGER column, because converting it would lose
        // the fraction. That is how 'real' comes to hold a value that is not an integer.
        raw.Query(
            "INSERT INTO prefs VALUES ('both', 1, 'one'), ('neither', NULL, NULL), ('real', 2.5, NULL), "
            "('ok', 4, NULL)");
    }
    // Forgets what the first open logged, so the key names looked for below can only come from the
    // second one.
    log.Clear();
    auto store = OpenStore(dir.Path());
    EXPECT_EQ(store->GetInt("both", -1), -1);
    EXPECT_EQ(store->GetText("both", "-"), "-");
    EXPECT_EQ(store->GetInt("neither", -1), -1);
    EXPECT_EQ(store->GetInt("real", -1), -1);
    EXPECT_EQ(store->GetInt("ok", -1), 4);
    // Of the four rows only 'ok' counts. The other three stay in the file but are not part of the
    // store's size, and each must be named in the log.
    EXPECT_EQ(store->Size(), 1u);
    for (const char* key : {"\"both\"", "\"neither\"", "\"real\""}) EXPECT_TRUE(log.Contains(key)) << key;
    RawSqlite raw(dir.Path() / "prefs.sqlite");
    EXPECT_EQ(raw.Row("both"), "1|one");
    // Overwriting such a key through the store makes it a proper one.
    store->SetInt("both", 9);
    EXPECT_EQ(raw.Row("both"), "9|NULL");
}

// A refused write is kept, never dropped: the store reads the new value, and the change
// (with every later one) reaches the file with the first retry that goes through.
TEST(PrefsStore, AFailedWriteIsKeptNamedOnceAndSavedByTheNextRetry) {
    LogCapture log;
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    // The temporary store is closed at the end of the statement, leaving a file with a "coin" row.
    // That row must exist, because the trigger below fires on UPDATE and not on INSERT.
    OpenStore(dir.Path())->SetInt("coin", 5);
    // Another program forbids changing "coin": every write of it fails inside SQLite.
    RawSqlite(file).Query(
        "CREATE TRIGGER refuse_coin BEFORE UPDATE ON prefs WHEN OLD.key = 'coin' "
        "BEGIN SELECT RAISE(ABORT, 'coin is read-only'); END");
    auto store = OpenStore(dir.Path());
    store->SetInt("coin", 6);
    EXPECT_TRUE(store->Unsaved());
    // An abort raised by a trigger is a failed write but not a lack of space, so the two states
    // must be told apart.
    EXPECT_FALSE(store->DiskFull());
    for (const std::string& part : {std::string("\"coin\""), file.string(), std::string("coin is read-only")})
        EXPECT_NE(store->SaveError().find(part), std::string::npos) << store->SaveError();
    // Replaces the kept change to "coin" instead of queueing behind it. That is why the count
    // further down is 2 (coin and level) although three writes were made since opening.
    store->SetText("coin", "six");
    store->SetInt("level", 2);  // joins the kept changes
    EXPECT_EQ(store->GetText("coin", "-"), "six");
    EXPECT_EQ(store->GetInt("level", -1), 2);
    EXPECT_EQ(store->UnsavedCount(), 2u);
    EXPECT_FALSE(store->RetryUnsaved());
    // Nothing refuses "level" by itself, so its absence shows that it was held back together with
    // "coin".
    EXPECT_EQ(RawSqlite(file).Query("SELECT key, int_value FROM prefs ORDER BY key"), "coin|5")
        << "a retry saves all of them or none";
    // By now at least the first write and the explicit retry have failed, yet the message may
    // appear only once.
    EXPECT_EQ(log.Count("cannot save"), 1) << "named once, not once a retry: " << log.All();
    RawSqlite(file).Query("DROP TRIGGER refuse_coin");
    EXPECT_TRUE(store->RetryUnsaved());
    EXPECT_FALSE(store->Unsaved());
    EXPECT_EQ(store->SaveError(), "");
    EXPECT_EQ(RawSqlite(file).Row("coin"), "NULL|six");
    EXPECT_EQ(RawSqlite(file).Row("level"), "2|NULL");
    // Back to saving each write at once.
    store->SetInt("coin", 7);
    EXPECT_EQ(RawSqlite(file).Row("coin"), "7|NULL");
}

// Stores another client wrote, with the coins in a form or a table the game does not
// write itself: a number it can read is read (and the table rebuilt in the game's shape,
// keeping the rows); one it cannot is never written over before the store as it was is
// kept beside it.
TEST(PrefsStore, ValuesAndTablesAnotherClientWroteAreReadOrKeptBeforeTheyAreReplaced) {
    // One foreign layout and what must come of it. The table text is appended to "CREATE TABLE
    // prefs " and the row text to "INSERT INTO prefs VALUES ".
    struct Case {
        const char* name;
        const char* table;  // the prefs table's definition
        const char* row;    // the row of "coin" (or 'COIN')
        // 0 is also the default passed to GetInt, so a 0 here means the stored value counts as
        // unreadable.
        int64_t reads;      // GetInt("coin", 0)
        // rebuilt tells whether opening must log a rebuild of the table; copied tells whether the
        // first write to "coin" must leave a copy of the old store.
        bool rebuilt, copied;
    };
    // Shape and value are judged apart. The real 1009.5 sits in a table of the right shape, so
    // nothing is rebuilt, but it has no integer reading and must be copied before being
    // overwritten. The real 1009.0 is whole and reads as 1009, so its table is rebuilt and no copy
    // is needed. In the NOCASE case the row is stored as 'COIN', yet GetInt("coin") has to find
    // it.
    const Case cases[] = {
        {"a number saved as text", "(key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)",
         "('coin', NULL, '1009')", 1009, false, false},
        {"an int_value column of TEXT affinity",
         "(key TEXT PRIMARY KEY NOT NULL, int_value TEXT, text_value TEXT)", "('coin', '1009', NULL)", 1009,
         true, false},
        {"a whole real in a column of no type", "(key TEXT PRIMARY KEY NOT NULL, int_value, text_value TEXT)",
         "('coin', 1009.0, NULL)", 1009, true, false},
        {"a key that ignores case",
         "(key TEXT PRIMARY KEY NOT NULL COLLATE NOCASE, int_value INTEGER, text_value TEXT)",
         "('COIN', 1009, NULL)", 1009, true, false},
        {"an extra NOT NULL column",
         "(key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT, note TEXT NOT NULL DEFAULT '')",
         "('coin', 1009, NULL, 'x')", 1009, true, false},
        {"an INTEGER key without rowids",
         "(key INTEGER PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT) WITHOUT ROWID",
         "('coin', 1009, NULL)", 1009, true, false},
        {"a composite key without rowids",
         "(key TEXT, int_value INTEGER, text_value TEXT, PRIMARY KEY (key, text_value)) WITHOUT ROWID",
         "('coin', 1009, '')", 0, true, true},
        {"a real that is not whole", "(key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)",
         "('coin', 1009.5, NULL)", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.sqlite";
        {
            RawSqlite raw(file);
            raw.Query(std::string("CREATE TABLE prefs ") + c.table);
            raw.Query(std::string("INSERT INTO prefs VALUES ") + c.row);
            // Marks the file as being in the store's own format version. With the default of 0 it
            // would be moved aside as another program's database, and the table's shape would
            // never come into play.
            raw.Query("PRAGMA user_version = 1");
        }
        auto store = OpenStore(dir.Path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("coin", 0), c.reads);
        EXPECT_EQ(log.Contains("rebuilt"), c.rebuilt) << log.All();
        EXPECT_TRUE(log.Contains("\"coin\"") || log.Contains("rebuilt")) << "a warning names it: " << log.All();
        // This is the first write over the foreign value, and so the moment by which a copy must
        // exist if one is due.
        store->SetInt("coin", 1);
        EXPECT_EQ(RawSqlite(file).Row("coin"), "1|NULL");
        EXPECT_EQ(!store->KeptCopy().empty(), c.copied) << store->KeptCopy();
        if (c.copied) {
            // The copy is searched for a substring, since the old value may be written as 1009 or
            // as 1009.5.
            const std::string kept = RawSqlite(store->KeptCopy()).Query("SELECT int_value FROM prefs");
            EXPECT_NE(kept.find("1009"), std::string::npos) << "the copy holds what was saved: " << kept;
        }
        // A second write to the same key. By now the row is the store's own, so it must not lead
        // to another copy, which the count of ".broken-" files below confirms.
        store->SetInt("coin", 2);
        const auto copies = std::count_if(fs::directory_iterator(dir.Path()), fs::directory_iterator(),
                                          [](const fs::directory_entry& e) {
                                              return e.path().filename().string().find(".broken-") != std::string::npos;
                                          });
        EXPECT_EQ(copies, c.copied ? 1 : 0) << "one copy, not one per write";
    }
}

// Views and triggers another program keeps beside (or instead of) the prefs table: a
// table that must be rebuilt is rebuilt though they name it, and they go on naming it; a
// view of rows is turned into the game's table; what cannot be rebuilt is moved aside
// with a message of the game's own, never SQLite's words.
TEST(PrefsStore, ViewsAndTriggersNamingThePrefsTableNeitherStopNorLoseTheStore) {
    // A prefs table without a primary key, which is what makes the store rebuild it. The '#' at
    // the end lets a case append further statements.
    const char* keyless =
        "CREATE TABLE prefs (key TEXT, int_value INTEGER, text_value TEXT)#"
        "INSERT INTO prefs VALUES ('coin', 1009, NULL)#";
    struct Case {
        const char* name;
        std::string schema;  // statements split at '#'
        bool movedAside;
        const char* check;  // after SetInt("coin", 7): a query that must give "7", or null
    };
    // The cases differ in where the rebuild could get stuck: on a view or trigger that names the
    // table, on a name already taken, or on prefs being a view whose rows live in kv. In the last
    // case abs() is given the smallest 64-bit integer, which has no positive counterpart. SQLite
    // accepts the view and raises an overflow error only when its rows are read, so nothing can be
    // carried over and the file has to be moved aside.
    const Case cases[] = {
        {"a view that reads the table",
         std::string(keyless) + "CREATE VIEW coins AS SELECT int_value FROM prefs "
                                "WHERE key = 'coin'",
         false, "SELECT * FROM coins"},
        {"a trigger that writes the table",
         std::string(keyless) + "CREATE TABLE shop (item TEXT)#"
                                "CREATE TRIGGER bought AFTER INSERT ON shop BEGIN "
                                "UPDATE prefs SET int_value = int_value - 1 WHERE key = 'coin'; END",
         false, nullptr},
        {"a view under the rebuild's own name",
         std::string(keyless) + "CREATE VIEW prefs_rebuilt AS SELECT 1", false, nullptr},
        {"a view named prefs",
         "CREATE TABLE kv (key TEXT, int_value INTEGER, text_value TEXT)#"
         "INSERT INTO kv VALUES ('coin', 1009, NULL)#"
         "CREATE VIEW prefs AS SELECT key, int_value, text_value FROM kv#"
         "CREATE TRIGGER prefs INSTEAD OF INSERT ON prefs BEGIN "
         "INSERT INTO kv VALUES (NEW.key, NEW.int_value, NEW.text_value); END",
         false, "SELECT int_value FROM prefs WHERE key = 'coin'"},
        {"a view named prefs whose rows cannot be read",
         "CREATE VIEW prefs AS SELECT 'coin' AS key, abs(-9223372036854775807 - 1) AS int_value, "
         "NULL AS text_value",
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.sqlite";
        {
            RawSqlite raw(file);
            std::stringstream statements(c.schema);
            // The statements are split at '#' because a trigger body has semicolons of its own,
            // and cutting there would break it in two.
            for (std::string sql; std::getline(statements, sql, '#');) raw.Query(sql);
            raw.Query("PRAGMA user_version = 1");
        }
        // Opened directly, because OpenStore would count the moved file of the last case as a
        // failure.
        auto opened = PrefsStore::Open(dir.Path());
        ASSERT_TRUE(opened) << opened.Text() << log.All();
        EXPECT_EQ(!opened.Value()->MovedAside().empty(), c.movedAside) << log.All();
        for (const char* raw : {"no such", "DROP VIEW", "error in", "overflow"})
            EXPECT_FALSE(log.Contains(raw)) << "SQLite's own words: " << log.All();
        // Only a reference: the store still belongs to opened, which has to outlive it.
        PrefsStore& store = *opened.Value();
        if (c.movedAside) {
            EXPECT_EQ(store.GetInt("coin", 0), 0);
            EXPECT_TRUE(log.Contains("could not be rebuilt")) << log.All();
        } else {
            EXPECT_EQ(store.GetInt("coin", 0), 1009) << "the rows are kept";
            EXPECT_TRUE(log.Contains("rebuilt")) << log.All();
        }
        store.SetInt("coin", 7);
        EXPECT_EQ(RawSqlite(file).Row("coin"), "7|NULL");
        if (c.check) {
            // The view was created before the rebuild. Reading 7 through it shows that it follows
            // the new table and not a leftover of the old one, which held 1009.
            EXPECT_EQ(RawSqlite(file).Query(c.check), "7") << "it reads the game's table";
        }
    }
}

// A damaged store whose rows still read (its key index broken, as a torn write leaves
// it) is moved aside as it was, and the fresh store starts with every row it gave up.
TEST(PrefsStore, ADamagedStoreIsSalvagedRowByRowIntoTheFreshOne) {
    LogCapture log;
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    {
        auto store = OpenStore(dir.Path());
        store->SetInt("coin", 1009);
        store->SetInt("win_count", 8);
        store->SetText("player_name", "Ada");
    }
    int64_t page = 0, pageSize = 0;
    {
        RawSqlite raw(file);
        // rootpage is the first page of the index that SQLite makes by itself for the primary key.
        // The table's rows lie in other pages and survive the damage done below.
        page = std::stoll(raw.Query("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'"));
        pageSize = std::stoll(raw.Query("PRAGMA page_size"));
    }
    {
        // Opening for both reading and writing keeps the rest of the file; writing alone would
        // truncate it. The store and the raw connection are both closed by now, so neither can
        // write back over the junk.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at offset 2
        // * 4096 = 8192.
        f.seekp((page - 1) * pageSize);
        const std::string junk(size_t(pageSize), char(0x5A));
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    auto opened = PrefsStore::Open(dir.Path());
    ASSERT_TRUE(opened) << opened.Text();
    const PrefsStore& store = *opened.Value();
    EXPECT_FALSE(store.MovedAside().empty()) << "the damaged file is kept beside";
    EXPECT_TRUE(fs::exists(store.MovedAside()));
    // One for each key written above: the broken index must not cost a single row.
    EXPECT_EQ(store.SalvagedKeys(), 3u);
    EXPECT_EQ(store.GetInt("coin", 0), 1009);
    EXPECT_EQ(store.GetInt("win_count", 0), 8);
    EXPECT_EQ(store.GetText("player_name", ""), "Ada");
    EXPECT_TRUE(log.Contains("3 keys read out of the damaged store were kept")) << log.All();
    EXPECT_EQ(RawSqlite(file).Query("PRAGMA integrity_check"), "ok");
}

// A level's result is several keys: a refusal of any one of them saves none, so the
// store never holds a win without its level.
TEST(PrefsStore, SeveralKeysAreSavedInOneTransactionOrNotAtAll) {
    LogCapture log;
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    // "level" has to be in the file already, so that a partly saved set would show up as a 4 in
    // place of the 3.
    OpenStore(dir.Path())->SetInt("level", 3);
    RawSqlite(file).Query(
        "CREATE TRIGGER refuse_wins BEFORE INSERT ON prefs WHEN NEW.key = 'win_count' "
        "BEGIN SELECT RAISE(ABORT, 'no wins here'); END");
    auto store = OpenStore(dir.Path());
    store->SetMany({{"level", int64_t(4)}, {"name", std::string_view("x")}, {"win_count", int64_t(1)}});
    EXPECT_TRUE(store->Unsaved());
    // The trigger refuses only "win_count", yet "level" still reads 3 and "name" is missing: the
    // whole set was rolled back.
    EXPECT_EQ(RawSqlite(file).Query("SELECT key, int_value FROM prefs ORDER BY key"), "level|3");
    // And together once nothing refuses.
    RawSqlite(file).Query("DROP TRIGGER refuse_wins");
    // The set was kept in the store, so one retry without the trigger saves its three keys without
    // SetMany being called again.
    EXPECT_TRUE(store->RetryUnsaved());
    EXPECT_EQ(RawSqlite(file).Query("SELECT key, int_value, text_value FROM prefs ORDER BY key"),
              "level|4|NULL\nname|NULL|x\nwin_count|1|NULL");
}

// ---- the data directory -------------------------------------------------------------

class ScopedEnv {
public:
    // Gives an environment variable a value for one scope, or removes it when value is null; the
    // destructor puts the earlier state back. The old value is copied before the change, because
    // the pointer from getenv may no longer be valid after setenv or unsetenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive this
    // object. The string literals passed here do.
    const char* name_;
    // Holds no value when the variable was not set, so that it is removed afterwards and not left
    // behind as an empty one.
    std::optional<std::string> old_;
};

TEST(DataDir, FlagThenXdgDataHomeThenHome) {
    struct Case {
        const char* requested;
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A folder given by flag is used exactly as written, even a relative one. The fallbacks get a
    // subfolder of their own: "/xdg" becomes "/xdg/orbcast", and a home of "/home/p" becomes
    // "/home/p/.local/share/orbcast". HOME matters only when XDG_DATA_HOME cannot be used, as the
    // last case shows by leaving it unset.
    const Case cases[] = {
        {"/given", "/xdg", "/home/p", "/given"},
        {"relative/dir", "/xdg", "/home/p", "relative/dir"},
        {"", "/xdg", "/home/p", "/xdg/orbcast"},
        {"", nullptr, "/home/p", "/home/p/.local/share/orbcast"},
        {"", "", "/home/p", "/home/p/.local/share/orbcast"},
        // A relative XDG_DATA_HOME is to be ignored.
        {"", "xdg", "/home/p", "/home/p/.local/share/orbcast"},
        {"", nullptr, nullptr, ""},
        {"", "/xdg", nullptr, "/xdg/orbcast"},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so unset variables are spelled out
        // for the trace.
        SCOPED_TRACE(std::string(c.requested) + " xdg=" + (c.xdg ? c.xdg : "(unset)") +
                     " home=" + (c.home ? c.home : "(unset)"));
        // Both guards end with the loop pass, so one case cannot leak its environment into the
        // next.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(engine::ResolveDataDir(c.requested), fs::path(c.expected));
    }
}

TEST(DataDir, MissingFoldersAreCreatedPrivateAndExistingOnesKeepTheirMode) {
    LogCapture log;
    TempDir dir;
    fs::create_directory(dir.Path() / "shared");
    // The mode is set explicitly, because the one create_directory gives depends on the process's
    // umask.
    fs::permissions(dir.Path() / "shared", fs::perms(0755));
    // Two levels are missing here, "new" and "orbcast", so the test also covers the mode of a
    // parent folder made along the way.
    const fs::path data = dir.Path() / "shared/new/orbcast";
    auto opened = PrefsStore::Open(data);
    ASSERT_TRUE(opened) << opened.Text();
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(dir.Path() / "shared/new"), 0700u);
    EXPECT_EQ(Mode(dir.Path() / "shared"), 0755u);
}

TEST(DataDir, AFolderThatCannotBeUsedIsAnErrorNamingIt) {
    TempDir dir;
    // An ordinary file serves two cases: as the data folder itself, and as the parent of one,
    // where no folder can be created.
    dir.Write("a-file", "x");
    fs::create_directories(dir.Path() / "taken/prefs.sqlite");  // a folder where the database should be
    struct Case {
        fs::path dataDir;
        std::string mentions;  // besides the folder or file itself
        engine::ErrorKind kind;
    };
    const Case cases[] = {
        {dir.Path() / "a-file/orbcast", "cannot be created", engine::ErrorKind::IoError},
        {dir.Path() / "a-file", "is not a folder", engine::ErrorKind::IoError},
        {dir.Path() / "taken", (dir.Path() / "taken/prefs.sqlite").string(), engine::ErrorKind::IoError},
        {"", "--data-dir", engine::ErrorKind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDir.string());
        LogCapture log;
        auto opened = PrefsStore::Open(c.dataDir);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.Kind(), c.kind);
        EXPECT_NE(opened.Text().find(c.dataDir.string()), std::string::npos) << opened.Text();
        EXPECT_NE(opened.Text().find(c.mentions), std::string::npos) << opened.Text();
        // The message has to fit on a single line.
        EXPECT_EQ(opened.Text().find('\n'), std::string::npos) << opened.Text();
    }
    // A refused open must leave what stood in the way as it was: the file keeps its content and
    // the folder is not replaced by a database.
    EXPECT_EQ(ReadFile(dir.Path() / "a-file"), "x");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "taken/prefs.sqlite"));
}

// The folder's lock and the store's own file are each held by one holder at a time
// (flock: even a second hold in the same process is refused); the refusal is a kind of
// its own, and the hold is free again once its holder goes.
TEST(DataDir, ASecondHoldOfTheFolderOrItsStoreIsHeldByAnother) {
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    {
        auto first = engine::DataDirLock::Acquire(data);
        ASSERT_TRUE(first) << first.Text();
        // first is still alive here, so this second hold has to fail although it comes from the
        // same process.
        auto second = engine::DataDirLock::Acquire(data);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.Kind(), engine::ErrorKind::HeldByAnother);
        EXPECT_EQ(second.Text(),
                  "another game uses the data folder " + data.string() + "; only one game at a time can");
    }
    // The earlier hold ended with its block. This one is a temporary and is released at the end of
    // the statement.
    EXPECT_TRUE(engine::DataDirLock::Acquire(data));
    {
        // No DataDirLock is held at this point, so the refusal below comes from the store's own
        // hold on its file, and its text names that file and not the folder.
        auto first = PrefsStore::Open(data);
        ASSERT_TRUE(first) << first.Text();
        auto second = PrefsStore::Open(data);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.Kind(), engine::ErrorKind::HeldByAnother);
        EXPECT_NE(second.Text().find("another game uses the saved data " + (data / "prefs.sqlite").string()),
                  std::string::npos)
            << second.Text();
    }
    EXPECT_TRUE(PrefsStore::Open(data));
}

// ---- unreadable saves -----------------------------------------------------------------

// A store holding `keys` integer keys, closed cleanly (everything in the main file).
void MakeStore(const fs::path& dir, int keys) {
    // The store is closed when this function returns, so callers may cut or overwrite the file
    // directly.
    auto store = OpenStore(dir);
    for (int i = 0; i < keys; ++i) store->SetInt("key" + std::to_string(i), i);
}

void Truncate(const fs::path& file, uintmax_t size) {
    fs::resize_file(file, size);
}

TEST(PrefsStore, AnUnreadableSaveIsMovedAsideWithAWarningAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        // Prepares the broken file. It gets the folder as well as the file, since some cases first
        // build a proper store there and then spoil it.
        std::function<void(const fs::path& dir, const fs::path& file)> damage;
        // A piece of text that the warning must contain, so the log tells the kinds of damage
        // apart.
        const char* reason;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& dir, const fs::path&) {
             std::string junk;
             // 300 times 23 characters make 6900 bytes, longer than SQLite's 100-byte file header.
             // The next case covers a file shorter than that header.
             for (int i = 0; i < 300; ++i) junk += "this is not a database ";
             WriteFile(dir / "prefs.sqlite", junk);
         },
         "not a database"},
        {"a few bytes",
         [](const fs::path& dir, const fs::path&) { WriteFile(dir / "prefs.sqlite", "SQLite"); },
         "not a database"},
        {"truncated to half",
         [](const fs::path& dir, const fs::path& file) {
             // 2000 keys spread over many pages, so cutting the file in half removes pages that
             // the database still refers to.
             MakeStore(dir, 2000);
             Truncate(file, fs::file_size(file) / 2);
         },
         "damaged"},
        {"truncated to the header page",
         [](const fs::path& dir, const fs::path& file) {
             MakeStore(dir, 2000);
             // With 4096-byte pages this leaves just the first one, which holds the file header
             // and the schema: the table is still declared, but its rows are gone.
             Truncate(file, 4096);
         },
         "damaged"},
        {"a damaged page",
         [](const fs::path& dir, const fs::path& file) {
             MakeStore(dir, 2000);
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // Offset 12296 is 8 bytes into the fourth page when pages are 4096 bytes. The header
             // and the length of the file stay intact, so the damage has to be found by the
             // integrity check.
             f.seekp(4096 * 3 + 8);
             f << std::string(60, 'X');
         },
         "integrity check"},
        {"a newer user_version",
         [](const fs::path& dir, const fs::path& file) {
             MakeStore(dir, 3);
             // The store writes version 1, so 2 stands for a later format, which must be set aside
             // even though its table looks familiar.
             RawSqlite(file).Query("PRAGMA user_version = 2");
         },
         "user_version is 2"},
        {"another program's database",
         [](const fs::path&, const fs::path& file) {
             RawSqlite(file).Query("CREATE TABLE scores (name TEXT, points INTEGER)");
         },
         "user_version is 0"},
        {"no prefs table",
         [](const fs::path&, const fs::path& file) {
             // The version matches this time, which shows that the number alone is not enough for
             // a file to be accepted.
             RawSqlite(file).Query("CREATE TABLE other (x INTEGER); PRAGMA user_version = 1");
         },
         "no prefs table"},
    };
    // The suffix is eight digits, a dash and six digits. regex_match needs the whole name to fit,
    // so anything added after them would fail.
    const std::regex asideName(R"(prefs\.sqlite\.broken-\d{8}-\d{6})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.sqlite";
        LogCapture log;
        c.damage(dir.Path(), file);
        // Taken before the open, so that the moved file can be compared with what the store
        // actually found.
        const std::string before = ReadFile(file);
        // Building the damaged file may have logged something of its own; the count below is meant
        // for the open alone.
        log.Clear();

        auto opened = PrefsStore::Open(dir.Path());
        ASSERT_TRUE(opened) << opened.Text();
        // A copy of the path, because the store it comes from is destroyed further down.
        const fs::path aside = opened.Value()->MovedAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(aside.parent_path(), dir.Path());
        EXPECT_TRUE(std::regex_match(aside.filename().string(), asideName)) << aside;
        // Compared inside EXPECT_TRUE, so that a mismatch does not print whole binary files.
        EXPECT_TRUE(ReadFile(aside) == before) << "the damaged save must be kept as it was";

        ASSERT_EQ(log.CountAtLeast(engine::LogLevel::Warning), 1) << log.All();
        std::string warning;
        for (const auto& line : log.Lines())
            if (line.level == engine::LogLevel::Warning) warning = line.text;
        EXPECT_NE(warning.find(aside.string()), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;

        EXPECT_EQ(opened.Value()->Size(), 0u);
        opened.Value()->SetInt("coin", 3);
        // Closes the store while opened itself stays in scope. Without this the next open would be
        // refused as held by another.
        opened.Value().reset();
        // OpenStore also checks that nothing is moved aside, so the fresh store must be accepted
        // the second time.
        auto again = OpenStore(dir.Path());
        EXPECT_EQ(again->GetInt("coin", 0), 3);
        EXPECT_EQ(RawSqlite(file).Query("PRAGMA user_version"), "1");
    }
}

TEST(PrefsStore, AMovedAsideSaveIsNeverOverwrittenAndKeepsItsJournal) {
    LogCapture log;
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    // Two damaged saves in a row, well within one second.
    std::vector<fs::path> aside;
    // Each pass writes over prefs.sqlite, so the second one replaces the fresh store that the
    // first had left. The store of a pass is closed when the pass ends, before the next write.
    for (const char* content : {"first broken save", "second broken save"}) {
        dir.Write("prefs.sqlite", content);
        dir.Write("prefs.sqlite-wal", std::string("journal of the ") + content);
        auto opened = PrefsStore::Open(dir.Path());
        ASSERT_TRUE(opened) << opened.Text();
        aside.push_back(opened.Value()->MovedAside());
    }
    ASSERT_EQ(aside.size(), 2u);
    // Both moves can fall within the same second and so get the same time stamp; the names must
    // differ all the same, or the second save would replace the first.
    EXPECT_NE(aside[0], aside[1]);
    EXPECT_EQ(ReadFile(aside[0]), "first broken save");
    EXPECT_EQ(ReadFile(aside[1]), "second broken save");
    // The journal takes the new name of its database plus "-wal", the name under which SQLite
    // looks for it, so the pair still belongs together.
    EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "journal of the first broken save");
    EXPECT_EQ(ReadFile(aside[1].string() + "-wal"), "journal of the second broken save");
    // The fresh store did not pick up the old journal.
    auto store = OpenStore(dir.Path());
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(RawSqlite(file).Query("PRAGMA integrity_check"), "ok");
}

// SQLite treats a file of zero length as an empty database, so there is nothing to rescue: no
// warning, no moved file, and the format version is written as for a new store.
TEST(PrefsStore, AnEmptyFileIsAFreshStore) {
    TempDir dir;
    dir.Write("prefs.sqlite", "");
    LogCapture log;
    auto store = OpenStore(dir.Path());
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(log.CountAtLeast(engine::LogLevel::Warning), 0) << log.All();
    EXPECT_EQ(RawSqlite(dir.Path() / "prefs.sqlite").Query("PRAGMA user_version"), "1");
}

// Another SQLite client may write the table without its primary key (or drop it); every
// write of the game needs it. The store rebuilds the table with the key and loses nothing.
TEST(PrefsStore, ATableWithoutItsPrimaryKeyIsRebuiltKeepingEachKeysLastValue) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    // "coin" appears twice, which only a table without its key allows, and one row has no key at
    // all.
    RawSqlite(file).Query(
        "CREATE TABLE prefs (key TEXT, int_value INTEGER, text_value TEXT);"
        "PRAGMA user_version = 1;"
        "INSERT INTO prefs VALUES ('coin', 5, NULL), ('level', 2, NULL), ('coin', 7, NULL),"
        " ('name', NULL, 'Ada'), (NULL, 1, NULL);");
    LogCapture log;
    {
        auto store = OpenStore(dir.Path());
        ASSERT_TRUE(store);
        // The row inserted last wins, so 7 and not 5.
        EXPECT_EQ(store->GetInt("coin", 0), 7);
        EXPECT_EQ(store->GetInt("level", 0), 2);
        EXPECT_EQ(store->GetText("name", ""), "Ada");
        // Five rows come down to three keys: the two "coin" rows become one, and the row with a
        // null key is not counted.
        EXPECT_EQ(store->Size(), 3u);
        store->SetInt("coin", 8);
        store->SetText("name", "Bea");
    }
    EXPECT_EQ(log.CountAtLeast(engine::LogLevel::Warning), 1) << log.All();
    EXPECT_NE(log.All().find("no primary key"), std::string::npos) << log.All();
    RawSqlite raw(file);
    EXPECT_EQ(raw.Query("SELECT name FROM pragma_table_info('prefs') WHERE pk = 1"), "key");
    EXPECT_EQ(raw.Row("coin"), "8|NULL");
    // One row after the write of 8 shows that the rebuilt key makes a write replace the row
    // instead of adding another.
    EXPECT_EQ(raw.Query("SELECT count(*) FROM prefs WHERE key = 'coin'"), "1");
    EXPECT_EQ(raw.Row("name"), "NULL|Bea");

    // The rebuilt store opens again without a word.
    LogCapture again;
    auto store = OpenStore(dir.Path());
    EXPECT_EQ(store->GetInt("coin", 0), 8);
    EXPECT_EQ(again.CountAtLeast(engine::LogLevel::Warning), 0) << again.All();
}

}  // namespace
