// A prepared SQLite statement that finalizes itself, with the few binding and
// reading helpers the registry needs. Names and data are bound as blobs so
// that every byte is kept as the caller gave it.
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace kvwin::registry {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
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

    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace kvwin::registry
