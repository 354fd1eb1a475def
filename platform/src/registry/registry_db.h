// The registry database of one machine store: a SQLite file in the store
// folder with a table of keys (a tree by parent id) and a table of values.
// Names are kept as given and matched through an ASCII case fold; value data
// is kept as exact bytes. Every change runs in a transaction started with
// BEGIN IMMEDIATE, and the busy time-out lets concurrent processes wait for
// each other instead of failing, so no value is lost or torn.
//
// A connection is cached per store file and process; it is reopened when the
// file was replaced or after fork(). It keeps its statements prepared and a
// cache of what reads found, trusted while the file's change counter stays
// where it stood (the store stays in rollback-journal mode, where every
// commit moves that counter). All use goes through RegistryMutex().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "registry/read_cache.h"
#include "registry/registry_records.h"
#include "registry/sqlite_statement.h"
#include <windef.h>

namespace kvwin::registry {

// The Windows error for a failed SQLite call of the machine store; `write`
// tells a failed write from a failed read.
DWORD SqliteError(int rc, bool write);

inline constexpr const char* kRegistryFileName = "registry.db";

// Fixed ids of the root keys in every store.
inline constexpr int64_t kLocalMachineId = 1;
inline constexpr int64_t kUsersId = 2;
inline constexpr int64_t kCurrentUserId = 3;

std::recursive_mutex& RegistryMutex();

// ASCII-only case fold: the registry's rule for comparing names.
std::string FoldName(std::string_view name);

class RegistryDb {
  public:
    // The database of the store folder `dir`. For reading, a store that does
    // not exist yet gives ERROR_FILE_NOT_FOUND; for writing it is created,
    // and a read-only store gives ERROR_ACCESS_DENIED.
    static DWORD Open(const std::string& dir, bool forWrite, std::shared_ptr<RegistryDb>* out);

    RegistryDb(const RegistryDb&) = delete;
    RegistryDb& operator=(const RegistryDb&) = delete;
    ~RegistryDb();

    // ERROR_SUCCESS when the store may be written now.
    DWORD CheckWritable() const;

    // Transactions nest: the outermost is BEGIN (IMMEDIATE for writing), inner
    // ones are savepoints.
    DWORD Begin(bool write);
    DWORD Commit();
    void Rollback();

    // The operations below expect a transaction of the caller.
    DWORD KeyExists(int64_t id, bool* exists);
    DWORD FindChild(int64_t parent, std::string_view name, int64_t* id);
    DWORD CreateChild(int64_t parent, std::string_view name, int64_t* id);
    DWORD GetValue(int64_t key, std::string_view name, ValueRecord* out);
    DWORD SetValue(int64_t key, std::string_view name, DWORD type, std::string_view data);
    DWORD DeleteValue(int64_t key, std::string_view name);
    DWORD ListSubkeys(int64_t key, std::vector<SubkeyRecord>* out);
    DWORD ListValues(int64_t key, std::vector<ValueRecord>* out);
    DWORD HasSubkeys(int64_t key, bool* has);
    // Deletes the values and every descendant of `key`, and the key itself
    // when includeSelf.
    DWORD DeleteTree(int64_t key, bool includeSelf);
    DWORD Touch(int64_t key);
    // The key's stored access list (its `security` column): *present is
    // false when none was stored.
    DWORD GetKeySecurity(int64_t key, bool* present, std::string* dacl);
    DWORD SetKeySecurity(int64_t key, std::string_view dacl);

    // The connection, for the other tables of the store (accounts) that
    // share its transactions; only under RegistryMutex().
    sqlite3* handle() const { return db_; }

    // Changes whenever this or another connection changed the database.
    std::pair<int64_t, int64_t> Generation();

    // The read cache when it may be trusted now: no transaction of this
    // connection is open and the file's change counter has not moved since
    // the cache was filled; nullptr otherwise. Costs one read of the file's
    // header, no SQL.
    const ReadCache* CurrentReads();
    // The cache to record what the open read transaction found, restamped
    // with the counter that holds while it lasts; nullptr when the open
    // transaction is a write or nested in a caller's.
    ReadCache* ReadsToRecord();

  private:
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    RegistryDb(Passkey, std::string dir, std::string file, sqlite3* db);

  private:
    DWORD Exec(const char* sql, bool write);
    DWORD Run(const char* sql, bool write);
    DWORD InitSchema(bool writable);
    bool ReadChangeCounter(uint32_t* counter);

    std::string dir_;
    std::string file_;
    sqlite3* db_ = nullptr;
    StatementCache statements_;
    ReadCache reads_;
    int depth_ = 0;
    bool outerWrite_ = false;
    bool readOnly_ = false; // opened while the store could not be written
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    pid_t pid_ = 0;

    friend struct RegistryDbCache;
};

// Holds a transaction for a scope; rolls back unless committed.
class Transaction {
  public:
    Transaction(RegistryDb& db, bool write) : db_(db) { status_ = db_.Begin(write); }
    ~Transaction() {
        if (status_ == 0 && !done_)
            db_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    DWORD status() const { return status_; }
    DWORD Commit() {
        done_ = true;
        return db_.Commit();
    }

  private:
    RegistryDb& db_;
    DWORD status_ = 0;
    bool done_ = false;
};

} // namespace kvwin::registry
