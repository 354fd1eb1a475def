// Prepared statements of the registry database.
#include "registry/sqlite_statement.h"

namespace kvwin::registry {

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        stmt_ = nullptr;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::BindInt(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::BindBlob(int index, std::string_view bytes) {
    // A null pointer would bind SQL NULL; an empty name or value is an empty blob.
    if (bytes.empty()) {
        sqlite3_bind_zeroblob(stmt_, index, 0);
        return;
    }
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

int Statement::Step() {
    if (stmt_ == nullptr)
        return SQLITE_ERROR;
    return sqlite3_step(stmt_);
}

int64_t Statement::ColumnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

std::string Statement::ColumnBlob(int index) const {
    const void* data = sqlite3_column_blob(stmt_, index);
    int size = sqlite3_column_bytes(stmt_, index);
    if (data == nullptr || size <= 0)
        return std::string();
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace kvwin::registry
