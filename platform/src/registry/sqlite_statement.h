// Prepared SQLite statements of the registry. A connection keeps each of its
// statements prepared for its whole life (StatementCache), so a registry
// call prepares nothing; a Statement borrows one for a scope and gives it
// back reset. Names and data are bound as blobs so that every byte is kept
// as the caller gave it.
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kvwin::registry {

class StatementCache {
  public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Before the connection closes.
    void FinalizeAll();
    // Forgets the statements without finalizing them: for a connection
    // inherited across fork(), which must be left untouched.
    void Abandon() { entries_.clear(); }

    // The statement of `sql` (a string literal: its address is the key), or
    // nullptr when it cannot be prepared. One that is borrowed already (a
    // statement run inside another's loop) is prepared once more for the
    // caller.
    sqlite3_stmt* Borrow(const char* sql);
    void GiveBack(const char* sql, sqlite3_stmt* stmt);

  private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool borrowed = false;
    };

    sqlite3* db_;
    std::unordered_map<const char*, Entry> entries_;
};

class Statement {
  public:
    Statement(StatementCache& cache, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void BindInt(int index, int64_t value);
    void BindBlob(int index, std::string_view bytes);
    // Binds the values to ?1, ?2, ... in order: integers as integers, names
    // and data as blobs.
    template <typename... Values> void BindAll(const Values&... values) {
        int index = 0;
        (Bind(++index, values), ...);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();

    int64_t ColumnInt(int index) const;
    std::string ColumnBlob(int index) const;

  private:
    void Bind(int index, int64_t value) { BindInt(index, value); }
    void Bind(int index, std::string_view bytes) { BindBlob(index, bytes); }

    StatementCache& cache_;
    const char* sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace kvwin::registry
