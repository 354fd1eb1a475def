// A prepared statement of the account tables: text bound as SQLite text
// (the tables keep SIDs and names as text), integers as integers.
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

#include <windef.h>

namespace kvwin::accounts {

class SqlQuery {
  public:
    SqlQuery(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~SqlQuery() { sqlite3_finalize(stmt_); }
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    template <typename... Values> SqlQuery& Bind(const Values&... values) {
        int index = 0;
        (BindOne(++index, values), ...);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ == nullptr ? SQLITE_ERROR : sqlite3_step(stmt_); }
    // Steps a statement that returns no rows: ERROR_SUCCESS or the error.
    DWORD Run(bool write = true);

    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const;

  private:
    void BindOne(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void BindOne(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void BindOne(int index, const std::string& text) { BindOne(index, std::string_view(text)); }
    void BindOne(int index, const char* text) { BindOne(index, std::string_view(text)); }

    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace kvwin::accounts
