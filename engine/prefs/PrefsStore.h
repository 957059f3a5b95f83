#pragma once
// The preference store: integers and texts under text keys, in one SQLite database
// (prefs.sqlite in the data directory). Every write is committed before it returns (one
// key alone, or several together in one transaction) and survives a crash or kill of
// the game; reads come from a copy of the whole store loaded when it opens. Main thread
// only.
//
// Outside tools can read a save: the table is
//   CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)
// where an integer key has int_value set and text_value NULL, a text key the reverse,
// and PRAGMA user_version is 1.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
public:
    static constexpr const char* FILE_NAME = "prefs.sqlite";
    static constexpr int SCHEMA_VERSION = 1;
    // How long a write waits for another program holding the database, in milliseconds.
    static constexpr int BUSY_TIMEOUT_MS = 2000;

    // Opens (or starts) the store in `dataDir`, creating the folder if needed. A file that
    // is not a database, fails its quick check or has an unknown schema version is moved
    // aside (never overwritten), a warning naming the new name is logged, and a fresh store
    // starts with every row the damaged one still gives up (a scan of its table that uses
    // no index), saying how many keys were kept. A folder that cannot be created or written, or a database
    // that cannot be opened for another reason (in use, I/O error), is an error. The store file is locked by
    // its inode (flock) for as long as the store lives: a second store on the same file, however it is
    // reached (a symbolic or hard link from another folder), is refused (HeldByAnother). The error is one
    // line naming the folder or the file. A store that started fresh after its save was moved aside opens:
    // MovedAside says so.
    static Result<std::unique_ptr<PrefsStore>> Open(const std::filesystem::path& dataDir);

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The integer under `key`; `defaultValue` when it is absent or holds a text that is not
    // a whole number (one that is, saved so by another client, reads as its number).
    int64_t GetInt(std::string_view key, int64_t defaultValue) const;
    // The text under `key`; `defaultValue` when it is absent or holds an integer.
    std::string GetText(std::string_view key, std::string_view defaultValue) const;
    // Stores `value` under `key` (replacing a value of either type) and commits it before
    // returning. A write the database refuses (a full disk, an I/O error, the file taken
    // away) is never dropped: reads give the new value at once, the change is kept as
    // unsaved and goes to the file with the next successful save (RetryUnsaved). While
    // changes are kept, a new write joins them without trying the file again; one retry
    // saves all of them in one transaction.
    void SetInt(std::string_view key, int64_t value);
    void SetText(std::string_view key, std::string_view value);

    // Folds the write-ahead journal back into the store's file, so the file alone holds
    // every value (the game going to the background, or the system ending it). Every
    // value is committed already; this only makes the file whole by itself. Returns false
    // (and logs a warning) when the journal could not be folded in now.
    bool Checkpoint();

    // Several keys stored together in one transaction: a crash or a refused write leaves
    // either all of them saved or none (then kept as unsaved, as above).
    struct Change {
        std::string_view key;
        std::variant<int64_t, std::string_view> value;
    };
    void SetMany(std::initializer_list<Change> changes);

    // Changes the database refused, kept to be saved again.
    bool Unsaved() const { return !pending_.empty(); }
    size_t UnsavedCount() const { return pending_.size(); }
    // Why the last save failed (naming the keys and the file); empty once saved.
    const std::string& SaveError() const { return saveError_; }
    // The last save failed because the disk is full.
    bool DiskFull() const { return diskFull_; }
    // Tries to save the kept changes now, in one transaction; true when nothing is left
    // unsaved. The game calls it once a frame while changes are kept, and at exit.
    bool RetryUnsaved();
    // Number of keys readable through GetInt/GetText.
    size_t Size() const { return cache_.size(); }
    // Every key with its value (an integer or a text), in key order.
    using Value = std::variant<int64_t, std::string>;
    const std::map<std::string, Value, std::less<>>& Rows() const { return cache_; }
    const std::filesystem::path& File() const { return file_; }
    // The save that could not be read when this store opened, renamed
    // prefs.sqlite.broken-YYYYMMDD-HHMMSS before this fresh store started; empty when the
    // save was read.
    const std::filesystem::path& MovedAside() const { return movedAside_; }
    // Keys read out of that damaged save and kept in this store.
    size_t SalvagedKeys() const { return salvagedKeys_; }
    // The copy of the store kept before a value the game could not read was first
    // written over (prefs.sqlite.broken-...); empty when none was needed.
    const std::filesystem::path& KeptCopy() const { return keptCopy_; }

private:

    PrefsStore(sqlite3* db, std::filesystem::path file);
    Result<void> Prepare();
    int Write(std::string_view key, const Value& value);
    void KeepCopyBefore(std::string_view key);
    void Keep(std::string_view key, Value value);
    bool Flush();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::filesystem::path file_;
    int held_ = -1;  // the store file's own descriptor, locked (flock) for the life of the store
    std::map<std::string, Value, std::less<>> cache_;
    std::map<std::string, Value, std::less<>> pending_;  // refused by the database, kept
    std::string saveError_;
    // Keys whose saved value the game cannot read: before the first write over one, the
    // whole store is copied to `keptCopy_` (prefs.sqlite.broken-...).
    std::set<std::string, std::less<>> unreadable_;
    std::filesystem::path keptCopy_;
    std::filesystem::path movedAside_;
    size_t salvagedKeys_ = 0;
    mutable std::set<std::string, std::less<>> warnedText_;  // text numbers already warned about
    int lastFailure_ = 0;  // SQLite's primary result code of the last failed save
    bool diskFull_ = false;
};

}  // namespace engine
