// A prepared SQLite statement of the board's SQLite store: values bound in place, rows read by
// column, and every failure a storeError with SQLite's own words. It takes the stores' shared
// texts (storeSql.h) as they are written, parameters $1, $2... read as SQLite's ?1, ?2...
#pragma once

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "board/store.h"

namespace board {

class statement {
  public:
    statement(sqlite3* db, std::string sql) : db(db) {
        // SQLite would number $N in order of appearance, not by N; ?N it numbers by N.
        for (std::size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at + 1)) {
            if (at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1]))) {
                sql[at] = '?';
            }
        }
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw storeError(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
    }
    ~statement() { sqlite3_finalize(stmt); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    statement& bind(int at, std::int64_t v) {
        sqlite3_bind_int64(stmt, at, v);
        return *this;
    }
    statement& bindText(int at, const std::string& v) {
        sqlite3_bind_text(stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    statement& bindBlob(int at, const std::string& v) {
        sqlite3_bind_blob(stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    statement& bindBlob(int at, const std::optional<std::string>& v) {
        return v ? bindBlob(at, *v) : bindNull(at);
    }
    statement& bindNull(int at) {
        sqlite3_bind_null(stmt, at);
        return *this;
    }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    // True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw storeError(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
        return rc == SQLITE_ROW;
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt, col); }
    bool isNull(int col) { return sqlite3_column_type(stmt, col) == SQLITE_NULL; }
    std::string text(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt, col)) : std::string();
    }

  private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace board
