#pragma once
// A plain SQLite connection to a database file, for tests that look at a save the way an
// outside tool would (or damage it on purpose).
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace testing_support {

class RawSqlite {
public:
    explicit RawSqlite(const std::filesystem::path& file);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs `sql` with `params` bound to ?1, ?2, ... as texts and returns the rows the way
    // the sqlite3 shell prints them: columns joined by '|', rows by '\n', NULL as "NULL".
    // Throws std::runtime_error with SQLite's message on failure.
    std::string Query(const std::string& sql, const std::vector<std::string>& params = {});
    // The saved row of `key` as "int_value|text_value"; empty when there is no such row.
    std::string Row(const std::string& key) {
        return Query("SELECT int_value, text_value FROM prefs WHERE key = ?1", {key});
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace testing_support
