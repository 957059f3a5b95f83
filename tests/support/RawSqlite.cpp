/*
 * Wraps one SQLite connection, open from constructor to destructor. Query prepares, binds and
 * steps each statement of a text in turn and joins all their rows into one string. Failures become
 * exceptions that carry SQLite's message.
 */
#include "support/RawSqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace testing_support {

RawSqlite::RawSqlite(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message is copied before
        // the close, and the close is needed here because the destructor does not run after a
        // throwing constructor.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + why);
    }
    // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
}

RawSqlite::~RawSqlite() {
    sqlite3_close_v2(db_);
}

std::string RawSqlite::Query(const std::string& sql, const std::vector<std::string>& params) {
    std::string out;
    const char* rest = sql.c_str();
    // Several statements may follow one another; parameters go to each.
    while (rest && *rest) {
        sqlite3_stmt* st = nullptr;
        // Moves `rest` past the statement just prepared. If a later statement fails here, the
        // earlier ones have already run.
        if (sqlite3_prepare_v2(db_, rest, -1, &st, &rest) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        if (!st) break;  // only whitespace or a comment was left
        // Parameters beyond those the statement uses are skipped, since binding them would be an
        // error.
        for (size_t i = 0; i < params.size() && int(i) < sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_text(st, int(i) + 1, params[i].data(), int(params[i].size()), SQLITE_TRANSIENT);
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!out.empty()) out += '\n';
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) out += '|';
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    out += "NULL";
                } else {
                    // The text is fetched before its byte count, so the count belongs to the
                    // converted text.
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    out.append(text, size_t(sqlite3_column_bytes(st, c)));
                }
            }
        }
        // The message is copied before the statement is finalized, and thrown only after, so
        // nothing leaks.
        std::string why = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (!why.empty()) throw std::runtime_error(why + " in: " + sql);
    }
    return out;
}

}  // namespace testing_support
