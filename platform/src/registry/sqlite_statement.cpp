// Prepared statements of the registry database.
#include "registry/sqlite_statement.h"

namespace kvwin::registry {

namespace {

sqlite3_stmt* Prepare(sqlite3* db, const char* sql, unsigned flags) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, flags, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

} // namespace

StatementCache::~StatementCache() {
    FinalizeAll();
}

void StatementCache::FinalizeAll() {
    for (auto& [sql, entry] : entries_)
        sqlite3_finalize(entry.stmt);
    entries_.clear();
}

sqlite3_stmt* StatementCache::Borrow(const char* sql) {
    Entry& entry = entries_[sql];
    if (entry.borrowed)
        return Prepare(db_, sql, 0);
    if (entry.stmt == nullptr)
        entry.stmt = Prepare(db_, sql, SQLITE_PREPARE_PERSISTENT);
    entry.borrowed = entry.stmt != nullptr;
    return entry.stmt;
}

void StatementCache::GiveBack(const char* sql, sqlite3_stmt* stmt) {
    if (stmt == nullptr)
        return;
    auto it = entries_.find(sql);
    if (it == entries_.end() || it->second.stmt != stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    it->second.borrowed = false;
}

Statement::Statement(StatementCache& cache, const char* sql)
    : cache_(cache), sql_(sql), stmt_(cache.Borrow(sql)) {}

Statement::~Statement() {
    cache_.GiveBack(sql_, stmt_);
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
