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

    bool ok() const { return stmt_ != nullptr; }
    void BindInt(int index, int64_t value);
    void BindBlob(int index, std::string_view bytes);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    int64_t ColumnInt(int index) const;
    std::string ColumnBlob(int index) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace kvwin::registry
