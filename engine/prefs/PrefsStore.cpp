#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// What opening a database file found.
enum class Verdict {
    Ready,   // a store of ours, or an empty file now holding the schema
    Broken,  // unreadable or not ours: to be moved aside
    Failed,  // cannot be used now for a reason that is not the file's content
};

struct Check {
    Verdict verdict = Verdict::Ready;
    std::string reason;
};

// A prepared statement, finalised on every way out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int rc = SQLITE_OK;
    sqlite3_stmt* s = nullptr;
};

std::string Message(sqlite3* db) {
    return sqlite3_errmsg(db);
}

Check Classify(sqlite3* db, int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return {Verdict::Broken, "it is not a database"};
        case SQLITE_CORRUPT:
            return {Verdict::Broken, "it is damaged (" + Message(db) + ")"};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {Verdict::Failed, "it is in use by another program (" + Message(db) + ")"};
        default:
            return {Verdict::Failed, Message(db)};
    }
}

// Runs a statement with no parameters to its end; `firstText` gets the first column of
// the first row when asked for.
Check Run(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    Statement st(db, sql);
    if (st.rc != SQLITE_OK) return Classify(db, st.rc);
    bool first = true;
    for (;;) {
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return Classify(db, rc);
        if (first && firstText) {
            const unsigned char* text = sqlite3_column_text(st.s, 0);
            *firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
}

Check RunInt(sqlite3* db, const char* sql, int64_t& out) {
    Statement st(db, sql);
    if (st.rc != SQLITE_OK) return Classify(db, st.rc);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return Classify(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    out = sqlite3_column_int64(st.s, 0);
    return {};
}

// Whether the prefs table has the shape every read and write relies on: exactly the
// columns key (TEXT, the one primary key), int_value (INTEGER) and text_value (TEXT),
// none of them NOT NULL beyond the key, no collation of their own, and rowids.
// `why` says what differs.
Check InShape(sqlite3* db, bool& inShape, std::string& why, bool& foldsCase, bool& hasRowid, bool& isView) {
    inShape = true;
    foldsCase = false;
    hasRowid = true;
    std::string kind;
    if (Check c = Run(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", &kind);
        c.verdict != Verdict::Ready)
        return c;
    isView = kind == "view";
    if (isView) {
        // Another program's view over its own tables: the rows it shows are what was saved.
        inShape = false;
        hasRowid = false;
        why = "it is a view, not a table";
        return {};
    }
    std::string sql;
    if (Check c = Run(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &sql);
        c.verdict != Verdict::Ready)
        return c;
    std::string upper = sql;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.find("WITHOUT ROWID") != std::string::npos) {
        inShape = false;
        hasRowid = false;
        why = "it has no rowids";
    }
    if (upper.find("COLLATE") != std::string::npos) {
        inShape = false;
        foldsCase = upper.find("NOCASE") != std::string::npos;
        why = "a column has a collation of its own";
    }
    Statement columns(db, "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs')");
    if (columns.rc != SQLITE_OK) return Classify(db, columns.rc);
    int seen = 0;
    for (;;) {
        const int rc = sqlite3_step(columns.s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return Classify(db, rc);
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(columns.s, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        const std::string name = text(0), type = text(1);
        const int64_t notNull = sqlite3_column_int64(columns.s, 2), pk = sqlite3_column_int64(columns.s, 3);
        const bool good = (name == "key" && type == "TEXT" && pk == 1) ||
                          (name == "int_value" && type == "INTEGER" && pk == 0 && notNull == 0) ||
                          (name == "text_value" && type == "TEXT" && pk == 0 && notNull == 0);
        if (!good) {
            inShape = false;
            why = name == "key" && pk == 1   ? "its key column is not of type TEXT"
                  : name == "key" && pk != 1 ? "it has no primary key on 'key'"
                  : pk > 0                   ? "its primary key is not 'key' alone"
                                             : "its column " + name + " is not as the game writes it";
        } else {
            ++seen;
        }
    }
    if (seen != 3 && inShape) {
        inShape = false;
        why = "it lacks columns the game writes";
    }
    return {};
}

// A prefs table written by another tool may lack the primary key on `key` that every
// write relies on ("ON CONFLICT (key)"), hold columns or a key of another type or
// collation (a TEXT int_value keeps numbers as text; a NOCASE key makes "COIN" and
// "coin" one key), have columns the game never fills, or no rowids. It is rebuilt in the
// game's shape, in one transaction, keeping each key's last written row (the highest
// rowid), its values converted as the game's columns convert them, so nothing saved is
// lost.
Check KeepTableInShape(sqlite3* db) {
    bool inShape = true, foldsCase = false, hasRowid = true, isView = false;
    std::string why;
    if (Check c = InShape(db, inShape, why, foldsCase, hasRowid, isView); c.verdict != Verdict::Ready)
        return c;
    if (inShape) return {};

    // A shape the rebuild cannot undo (rows a view cannot give, values the game's table
    // cannot hold) is the store's fault, not the disk's: the file is moved aside, said in
    // words of the game's own.
    auto cannotRebuild = [&](const Check& c) -> Check {
        const int code = sqlite3_extended_errcode(db) & 0xff;
        if (code == SQLITE_ERROR || code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH ||
            code == SQLITE_RANGE)
            return {Verdict::Broken,
                    "its prefs table (" + why + ") could not be rebuilt in the game's shape"};
        return c;
    };
    int64_t rows = 0;
    if (Check c = RunInt(db, "SELECT count(*) FROM prefs", rows); c.verdict != Verdict::Ready)
        return cannotRebuild(c);
    // The new table's name is one no object of the file has (another program may have
    // taken the obvious one for a view or an index of its own).
    std::string fresh = "prefs_rebuilt";
    for (int n = 2;; ++n) {
        int64_t taken = 0;
        const std::string ask =
            "SELECT count(*) FROM sqlite_master WHERE name = '" + fresh + "' COLLATE NOCASE";
        if (Check c = RunInt(db, ask.c_str(), taken); c.verdict != Verdict::Ready) return c;
        if (taken == 0) break;
        fresh = "prefs_rebuilt_" + std::to_string(n);
    }
    const std::string key = foldsCase ? "lower(CAST(key AS TEXT))" : "CAST(key AS TEXT)";
    const std::string pick = hasRowid ? "WHERE rowid IN (SELECT max(rowid) FROM prefs WHERE key IS NOT NULL GROUP BY " +
                                            key + ")"
                                      : "WHERE key IS NOT NULL GROUP BY " + key;
    const std::string copy = "INSERT OR REPLACE INTO " + fresh + " (key, int_value, text_value) SELECT " +
                             key + ", int_value, text_value FROM prefs " + pick;
    // Views and triggers of another program that name the table go on naming it: the
    // rename checks none of them (it would find them pointing at a table just dropped)
    // and rewrites none, so they reach the rebuilt table under its old name.
    const std::string steps[] = {
        "PRAGMA legacy_alter_table = ON",
        "BEGIN IMMEDIATE",
        "CREATE TABLE " + fresh + " (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)",
        copy,
        isView ? "DROP VIEW prefs" : "DROP TABLE prefs",
        "ALTER TABLE " + fresh + " RENAME TO prefs",
        "COMMIT",
        "PRAGMA legacy_alter_table = OFF",
    };
    for (const std::string& sql : steps) {
        if (Check c = Run(db, sql.c_str()); c.verdict != Verdict::Ready) {
            const Check verdict = cannotRebuild(c);
            (void)Run(db, "ROLLBACK");
            (void)Run(db, "PRAGMA legacy_alter_table = OFF");
            return verdict;
        }
    }
    int64_t keys = 0;
    if (Check c = RunInt(db, "SELECT count(*) FROM prefs", keys); c.verdict != Verdict::Ready) return c;
    Log::Warning(
        "saved data: its prefs table was not in the game's shape ({}); it was rebuilt, keeping each key's "
        "last value ({} rows, {} keys)",
        why, rows, keys);
    return {};
}

// Checks an open database and readies it for use: WAL journal, NORMAL syncing, and the
// schema written into an empty file. Nothing in the file changes before it has passed
// the checks, so a file found broken can be moved aside exactly as it was found.
Check Ready(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, PrefsStore::BUSY_TIMEOUT_MS);
    // Closing must not fold a journal into a file that turns out to be broken (or delete
    // it): the pair is kept together.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string verdict;
    if (Check c = Run(db, "PRAGMA quick_check", &verdict); c.verdict != Verdict::Ready) return c;
    if (verdict != "ok") return {Verdict::Broken, "it fails its integrity check (" + verdict + ")"};

    int64_t version = 0;
    int64_t objects = 0;
    if (Check c = RunInt(db, "PRAGMA user_version", version); c.verdict != Verdict::Ready) return c;
    if (Check c = RunInt(db, "SELECT count(*) FROM sqlite_master", objects); c.verdict != Verdict::Ready)
        return c;
    const bool empty = version == 0 && objects == 0;
    if (!empty && version != PrefsStore::SCHEMA_VERSION) {
        return {Verdict::Broken, "its user_version is " + std::to_string(version) + ", not " +
                                     std::to_string(PrefsStore::SCHEMA_VERSION)};
    }
    if (!empty) {
        Statement probe(db, "SELECT key, int_value, text_value FROM prefs");
        if (probe.rc != SQLITE_OK) {
            Check c = Classify(db, probe.rc);
            if (c.verdict == Verdict::Failed && (probe.rc & 0xff) == SQLITE_ERROR) {
                return {Verdict::Broken, "it has no prefs table of keys and values that can be read"};
            }
            return c;
        }
    }

    std::string mode;
    if (Check c = Run(db, "PRAGMA journal_mode = WAL", &mode); c.verdict != Verdict::Ready) return c;
    if (mode != "wal") Log::Warning("saved data: the WAL journal is not available here, using '{}'", mode);
    if (Check c = Run(db, "PRAGMA synchronous = NORMAL"); c.verdict != Verdict::Ready) return c;

    if (empty) {
        if (Check c = Run(db, "BEGIN IMMEDIATE"); c.verdict != Verdict::Ready) return c;
        Check c = Run(db,
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                      "text_value TEXT)");
        if (c.verdict == Verdict::Ready) c = Run(db, "PRAGMA user_version = 1");
        if (c.verdict == Verdict::Ready) c = Run(db, "COMMIT");
        if (c.verdict != Verdict::Ready) {
            (void)Run(db, "ROLLBACK");
            return c;
        }
    }
    if (!empty) {
        if (Check c = KeepTableInShape(db); c.verdict != Verdict::Ready) return c;
    }
    // A good store folds its journal back into the file when the game closes it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames `file` (with its -wal and -shm companions, so the pair stays readable) to
// FILE.broken-YYYYMMDD-HHMMSS, never over an existing file. Returns the new name, or
// empty with `error` set.
// FILE.broken-YYYYMMDD-HHMMSS (with -2, -3 ... when taken): a name no file has yet.
std::string BrokenName(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".broken-" + stamp;
    std::string to = base;
    for (int n = 2; Exists(to) || Exists(to + "-wal") || Exists(to + "-shm"); ++n) {
        to = base + "-" + std::to_string(n);
    }
    return to;
}

// A whole number written as text ("1009", "-3"), as another client may have saved one.
bool WholeNumber(std::string_view text, int64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const std::string copy(text);
    const long long v = std::strtoll(copy.c_str(), &end, 10);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
    out = v;
    return true;
}

// `text` with every byte that does not start or continue a well-formed UTF-8 sequence
// replaced by U+FFFD; `changed` says whether any was.
std::string ValidUtf8(std::string_view text, bool& changed) {
    changed = false;
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool good = len > 0 && i + len <= n;
        for (size_t k = 1; good && k < len; ++k) good = (s[i + k] & 0xC0) == 0x80;
        if (good && len > 1) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            uint32_t cp = c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            good = !(len == 2 && cp < 0x80) && !(len == 3 && cp < 0x800) && !(len == 4 && cp < 0x10000) &&
                   !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
        }
        if (good) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            changed = true;
            ++i;
        }
    }
    return out;
}

// One column of a row read out of a damaged store, as SQLite gave it.
struct SalvagedValue {
    int type = SQLITE_NULL;
    int64_t number = 0;
    double real = 0;
    std::string text;
};
struct SalvagedRow {
    std::string key;
    SalvagedValue intValue, textValue;
};

SalvagedValue ColumnValue(sqlite3_stmt* s, int column) {
    SalvagedValue v;
    v.type = sqlite3_column_type(s, column);
    if (v.type == SQLITE_INTEGER) v.number = sqlite3_column_int64(s, column);
    if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(s, column);
    if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        const void* bytes = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, column))
                                                  : sqlite3_column_blob(s, column);
        v.text.assign(static_cast<const char*>(bytes ? bytes : ""), size_t(sqlite3_column_bytes(s, column)));
    }
    return v;
}

// Every row a damaged store still gives up, read by a plain scan of the table that uses
// no index (a broken index is the usual damage); the scan stops at the first page that
// cannot be read.
std::vector<SalvagedRow> Salvage(sqlite3* db) {
    std::vector<SalvagedRow> rows;
    Statement scan(db, "SELECT key, int_value, text_value FROM prefs NOT INDEXED");
    if (scan.rc != SQLITE_OK) return rows;
    while (sqlite3_step(scan.s) == SQLITE_ROW) {
        if (sqlite3_column_type(scan.s, 0) == SQLITE_NULL) continue;
        SalvagedRow row;
        const unsigned char* key = sqlite3_column_text(scan.s, 0);
        row.key.assign(reinterpret_cast<const char*>(key ? key : reinterpret_cast<const unsigned char*>("")),
                       size_t(sqlite3_column_bytes(scan.s, 0)));
        row.intValue = ColumnValue(scan.s, 1);
        row.textValue = ColumnValue(scan.s, 2);
        rows.push_back(std::move(row));
    }
    return rows;
}

void BindValue(sqlite3_stmt* s, int index, const SalvagedValue& v) {
    switch (v.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(s, index, v.number); break;
        case SQLITE_FLOAT: sqlite3_bind_double(s, index, v.real); break;
        case SQLITE_TEXT: sqlite3_bind_text(s, index, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT); break;
        case SQLITE_BLOB: sqlite3_bind_blob(s, index, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(s, index);
    }
}

// Puts the rows into a fresh store, in one transaction (the last row of a key wins).
// Returns the keys kept, or -1 when the store refused them.
int64_t Restore(sqlite3* db, const std::vector<SalvagedRow>& rows) {
    if (Run(db, "BEGIN IMMEDIATE").verdict != Verdict::Ready) return -1;
    {
        Statement insert(db, "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, ?2, ?3)");
        bool ok = insert.rc == SQLITE_OK;
        for (const SalvagedRow& row : rows) {
            if (!ok) break;
            sqlite3_bind_text(insert.s, 1, row.key.data(), int(row.key.size()), SQLITE_TRANSIENT);
            BindValue(insert.s, 2, row.intValue);
            BindValue(insert.s, 3, row.textValue);
            ok = sqlite3_step(insert.s) == SQLITE_DONE;
            sqlite3_reset(insert.s);
        }
        if (!ok) {
            (void)Run(db, "ROLLBACK");
            return -1;
        }
    }
    if (Run(db, "COMMIT").verdict != Verdict::Ready) {
        (void)Run(db, "ROLLBACK");
        return -1;
    }
    int64_t keys = 0;
    (void)RunInt(db, "SELECT count(*) FROM prefs", keys);
    return keys;
}

// The new name; the error is the system's reason alone.
Result<fs::path> MoveAside(const fs::path& file) {
    const std::string from = file.string();
    const std::string to = BrokenName(file);
    if (std::rename(from.c_str(), to.c_str()) != 0) return Error(ErrorKind::IoError, std::strerror(errno));
    for (const char* companion : {"-wal", "-shm"}) {
        if (Exists(from + companion) &&
            std::rename((from + companion).c_str(), (to + companion).c_str()) != 0)
            return Error(ErrorKind::IoError, std::strerror(errno));
    }
    return fs::path(to);
}

const char* Bytes(std::string_view s) {
    return s.data() ? s.data() : "";
}

}  // namespace

Result<std::unique_ptr<PrefsStore>> PrefsStore::Open(const fs::path& dataDir) {
    if (Result<void> prepared = PrepareDataDir(dataDir); !prepared) return prepared.Error();
    const fs::path file = dataDir / FILE_NAME;
    std::vector<SalvagedRow> salvaged;  // what a damaged store still gave up
    fs::path movedAside;
    size_t salvagedKeys = 0;
    // A broken file is moved aside once; a fresh file that still cannot be opened is an error.
    for (int attempt = 0;; ++attempt) {
        // The store file itself is held for the run, by its inode: another game reaching it
        // through a link from its own folder, or after the folder's lock file was deleted,
        // stops here before it reads or changes anything.
        const int held = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (held < 0) {
            const int why = errno;
            return Error(ErrorKind::IoError,
                         "cannot open the saved data " + file.string() + ": " + std::strerror(why) +
                             (why == EACCES || why == EROFS ? " (the folder or the file is read-only)" : ""));
        }
        if (::flock(held, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(held);
            if (why == EWOULDBLOCK)
                return Error(ErrorKind::HeldByAnother,
                             "another game uses the saved data " + file.string() +
                                 " (through this folder or a link to its file); only one game at a time can");
            return Error(ErrorKind::IoError,
                         "cannot lock the saved data " + file.string() + ": " + std::strerror(why));
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Check check =
            rc == SQLITE_OK ? Ready(db) : Check{Verdict::Failed, db ? Message(db) : "out of memory"};
        if (check.verdict == Verdict::Ready && !salvaged.empty()) {
            const int64_t kept = Restore(db, salvaged);
            if (kept >= 0)
                Log::Warning("saved data {}: {} keys read out of the damaged store were kept in the fresh one",
                             file.string(), kept);
            else
                Log::Warning("saved data {}: the rows read out of the damaged store could not be kept: {}",
                             file.string(), Message(db));
            salvagedKeys = kept > 0 ? size_t(kept) : 0;
        }
        if (check.verdict == Verdict::Ready) {
            std::unique_ptr<PrefsStore> store(new PrefsStore(db, file));
            store->held_ = held;
            if (Result<void> prepared = store->Prepare(); !prepared)
                return prepared.Error().Prefixed("cannot open the saved data " + file.string() + ": ");
            Log::Info("saved data: {} ({} keys)", file.string(), store->Size());
            store->movedAside_ = movedAside;
            store->salvagedKeys_ = salvagedKeys;
            return store;
        }
        // Damage (not a store of another version or kind) is salvaged before it is moved.
        const bool damaged = check.reason.rfind("it fails its integrity check", 0) == 0 ||
                             check.reason.rfind("it is damaged", 0) == 0;
        if (check.verdict == Verdict::Broken && damaged && attempt == 0 && db) salvaged = Salvage(db);
        sqlite3_close_v2(db);
        ::close(held);  // after SQLite: closing any descriptor of the file drops its locks
        if (check.verdict == Verdict::Failed || attempt > 0)
            return Error(ErrorKind::IoError,
                         "cannot open the saved data " + file.string() + ": " + check.reason);
        Result<fs::path> aside = MoveAside(file);
        if (!aside)
            return aside.Error().Prefixed("the saved data " + file.string() + " cannot be read (" +
                                          check.reason + ") nor moved aside: ");
        Log::Warning("saved data {} could not be read: {}; it was moved to {} and a fresh store started{}",
                     file.string(), check.reason, aside.Value().string(),
                     salvaged.empty()
                         ? ""
                         : " with the " + std::to_string(salvaged.size()) + " rows it still gave up");
        movedAside = std::move(aside).Value();
    }
}

PrefsStore::PrefsStore(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

PrefsStore::~PrefsStore() {
    sqlite3_finalize(setInt_);
    sqlite3_finalize(setText_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    sqlite3_close_v2(db_);
    if (held_ >= 0) ::close(held_);  // after SQLite: closing any descriptor of the file drops its locks
}

Result<void> PrefsStore::Prepare() {
    static constexpr const char* SET_INT =
        "INSERT INTO prefs (key, int_value, text_value) VALUES (?1, ?2, NULL) "
        "ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value, text_value = NULL";
    static constexpr const char* SET_TEXT =
        "INSERT INTO prefs (key, int_value, text_value) VALUES (?1, NULL, ?2) "
        "ON CONFLICT (key) DO UPDATE SET int_value = NULL, text_value = excluded.text_value";
    auto prepare = [this](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    if (!prepare(SET_INT, &setInt_) || !prepare(SET_TEXT, &setText_) || !prepare("BEGIN IMMEDIATE", &begin_) ||
        !prepare("COMMIT", &commit_) || !prepare("ROLLBACK", &rollback_)) {
        return Error(ErrorKind::IoError, Message(db_));
    }

    Statement all(db_, "SELECT key, int_value, text_value FROM prefs");
    if (all.rc != SQLITE_OK) return Error(ErrorKind::IoError, Message(db_));
    for (;;) {
        int rc = sqlite3_step(all.s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return Error(ErrorKind::IoError, Message(db_));
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0));
        std::string key(keyText ? keyText : "", size_t(sqlite3_column_bytes(all.s, 0)));
        const int intType = sqlite3_column_type(all.s, 1);
        const int textType = sqlite3_column_type(all.s, 2);
        if (intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
            cache_.emplace(std::move(key), sqlite3_column_int64(all.s, 1));
        } else if (intType == SQLITE_NULL && textType == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 2));
            bool replaced = false;
            std::string value = ValidUtf8(std::string_view(text, size_t(sqlite3_column_bytes(all.s, 2))), replaced);
            if (replaced) {
                // Shown with the bad bytes replaced; the bytes themselves are kept in a copy
                // of the store before the key is first written over.
                Log::Warning(
                    "saved data {}: the text of key \"{}\" is not valid UTF-8; it reads with its bad bytes "
                    "replaced, and the store is copied aside before the key is written",
                    file_.string(), ValidUtf8(key, replaced));
                unreadable_.insert(key);
            }
            cache_.emplace(std::move(key), std::move(value));
        } else if (textType == SQLITE_NULL && (intType == SQLITE_TEXT || intType == SQLITE_FLOAT)) {
            // A number another client wrote as text or as a real: read as its number when
            // it is a whole one.
            int64_t number = 0;
            const double real = sqlite3_column_double(all.s, 1);
            const bool whole =
                intType == SQLITE_TEXT
                    ? WholeNumber(reinterpret_cast<const char*>(sqlite3_column_text(all.s, 1)), number)
                    : (std::trunc(real) == real && std::fabs(real) < 9.2e18 && ((number = int64_t(real)), true));
            if (whole) {
                Log::Warning("saved data {}: key \"{}\" holds its number as {}; it reads as {}", file_.string(), key,
                             intType == SQLITE_TEXT ? "text" : "a real", number);
                cache_.emplace(std::move(key), number);
            } else {
                Log::Warning(
                    "saved data {}: key \"{}\" holds a number the game cannot read; it reads as unset and the "
                    "store is copied aside before the key is written",
                    file_.string(), key);
                unreadable_.insert(std::move(key));
            }
        } else {
            // Written by some other tool: kept in the file untouched, read as absent.
            Log::Warning(
                "saved data {}: key \"{}\" holds neither one integer nor one text; it reads as unset",
                file_.string(), key);
            unreadable_.insert(std::move(key));
        }
    }
    return Ok();
}

int64_t PrefsStore::GetInt(std::string_view key, int64_t defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    if (const int64_t* value = std::get_if<int64_t>(&it->second)) return *value;
    // A whole number saved as text by another client reads as its number.
    int64_t number = 0;
    if (!WholeNumber(std::get<std::string>(it->second), number)) return defaultValue;
    if (warnedText_.insert(std::string(key)).second)
        Log::Warning("saved data {}: key \"{}\" holds its number as the text \"{}\"; it reads as {}",
                     file_.string(), key, std::get<std::string>(it->second), number);
    return number;
}

std::string PrefsStore::GetText(std::string_view key, std::string_view defaultValue) const {
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

int PrefsStore::Write(std::string_view key, const Value& value) {
    sqlite3_stmt* statement = setText_;
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        statement = setInt_;
        sqlite3_bind_int64(statement, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(statement, 2, text.data(), int(text.size()), SQLITE_STATIC);
    }
    sqlite3_bind_text(statement, 1, Bytes(key), int(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

void PrefsStore::KeepCopyBefore(std::string_view key) {
    auto it = unreadable_.find(key);
    if (it == unreadable_.end()) return;
    unreadable_.erase(it);
    if (!keptCopy_.empty()) return;  // the file as it was is kept already
    const std::string copy = BrokenName(file_);
    Statement vacuum(db_, "VACUUM INTO ?1");
    if (vacuum.rc == SQLITE_OK) {
        sqlite3_bind_text(vacuum.s, 1, copy.c_str(), int(copy.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(vacuum.s) == SQLITE_DONE) {
            keptCopy_ = copy;
            Log::Warning("saved data {}: key \"{}\" held a value the game cannot read; the store as it was is "
                         "kept in {} before the key is written",
                         file_.string(), key, copy);
            return;
        }
    }
    Log::Warning("saved data {}: key \"{}\" held a value the game cannot read, and no copy of it could be kept: {}",
                 file_.string(), key, Message(db_));
}

void PrefsStore::Keep(std::string_view key, Value value) {
    if (!unreadable_.empty()) KeepCopyBefore(key);
    if (auto it = cache_.find(key); it != cache_.end())
        it->second = value;
    else
        cache_.emplace(std::string(key), value);
    if (auto it = pending_.find(key); it != pending_.end())
        it->second = std::move(value);
    else
        pending_.emplace(std::string(key), std::move(value));
}

bool PrefsStore::Flush() {
    if (pending_.empty()) return true;
    auto step = [](sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    };
    int rc = SQLITE_DONE;
    std::string why;
    if (pending_.size() == 1) {
        rc = Write(pending_.begin()->first, pending_.begin()->second);
        if (rc != SQLITE_DONE) why = Message(db_);
    } else {
        rc = step(begin_);
        for (auto it = pending_.begin(); rc == SQLITE_DONE && it != pending_.end(); ++it)
            rc = Write(it->first, it->second);
        if (rc == SQLITE_DONE) rc = step(commit_);
        if (rc != SQLITE_DONE) {
            why = Message(db_);
            if (!sqlite3_get_autocommit(db_)) step(rollback_);
        }
    }
    if (rc == SQLITE_DONE) {
        if (!saveError_.empty())
            Log::Info("saved data {}: the {} kept changes are saved now", file_.string(), pending_.size());
        pending_.clear();
        saveError_.clear();
        diskFull_ = false;
        return true;
    }
    std::string keys;
    size_t named = 0;
    for (const auto& [key, value] : pending_) {
        if (named == 3) {
            keys += " and " + std::to_string(pending_.size() - named) + " more";
            break;
        }
        keys += (named ? ", \"" : "\"") + key + "\"";
        ++named;
    }
    const std::string error = "cannot save " + keys + " in " + file_.string() + ": " + why;
    // Once per kind of failure, not once per retry.
    if (saveError_.empty() || (rc & 0xff) != lastFailure_)
        Log::Warning("{}; kept to be saved again", error);
    saveError_ = error;
    lastFailure_ = rc & 0xff;
    diskFull_ = lastFailure_ == SQLITE_FULL;
    return false;
}

void PrefsStore::SetInt(std::string_view key, int64_t value) {
    Keep(key, value);
    if (saveError_.empty()) Flush();
}

void PrefsStore::SetText(std::string_view key, std::string_view value) {
    Keep(key, std::string(value));
    if (saveError_.empty()) Flush();
}

void PrefsStore::SetMany(std::initializer_list<Change> changes) {
    for (const Change& change : changes) {
        if (const int64_t* number = std::get_if<int64_t>(&change.value))
            Keep(change.key, *number);
        else
            Keep(change.key, std::string(std::get<std::string_view>(change.value)));
    }
    if (saveError_.empty()) Flush();
}

bool PrefsStore::RetryUnsaved() {
    return Flush();
}

bool PrefsStore::Checkpoint() {
    int logFrames = 0, folded = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded);
    if (rc != SQLITE_OK) {
        Log::Warning("saved data: the journal of {} could not be folded in ({})", file_.string(),
                     Message(db_));
        return false;
    }
    return true;
}

}  // namespace engine
