// The SQLite side of the registry: schema, connection cache, transactions and
// the key and value statements.
#include "registry/registry_db.h"

#include <ctime>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/machine_store.h"
#include <errhandlingapi.h>
#include <kvwin/ascii.h>

namespace kvwin::registry {

namespace {

// Long enough for any other process's registry transaction to end.
constexpr int kBusyTimeoutMs = 60000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " security BLOB,"
    " last_write INTEGER NOT NULL,"
    " UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key_id INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key_id, fold));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name, fold, last_write) VALUES"
    " (1, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine', 0),"
    " (2, 0, 'HKEY_USERS', 'hkey_users', 0),"
    " (3, 0, 'HKEY_CURRENT_USER', 'hkey_current_user', 0);";

bool StatFile(const std::string& file, dev_t* dev, ino_t* ino) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

DWORD SqliteError(int rc, bool write) {
    switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

namespace {

// Runs a statement that changes rows and returns none.
template <typename... Values>
DWORD Change(StatementCache& db, const char* sql, const Values&... values) {
    Statement st(db, sql);
    st.BindAll(values...);
    int rc = st.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : SqliteError(rc, true);
}

// Whether a query returns any row.
template <typename... Values>
DWORD HasRow(StatementCache& db, bool* found, const char* sql, const Values&... values) {
    Statement st(db, sql);
    st.BindAll(values...);
    int rc = st.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return SqliteError(rc, false);
    *found = rc == SQLITE_ROW;
    return ERROR_SUCCESS;
}

// Steps a bound query to its first row; `missing` when it has none.
DWORD FirstRow(Statement& st, DWORD missing) {
    int rc = st.Step();
    if (rc == SQLITE_DONE)
        return missing;
    if (rc != SQLITE_ROW)
        return SqliteError(rc, false);
    return ERROR_SUCCESS;
}

// Calls read() on every row of a bound query.
template <typename Read> DWORD EachRow(Statement& st, Read read) {
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW)
        read();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : SqliteError(rc, false);
}

} // namespace

// The lock and the connection cache are never destroyed: a module may still
// call the registry while the process exits, after other static objects are
// gone.
std::recursive_mutex& RegistryMutex() {
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

std::string FoldName(std::string_view name) {
    return FoldAscii(name);
}

struct RegistryDbCache {
    std::map<std::string, std::shared_ptr<RegistryDb>> byFile;

    static RegistryDbCache& Get() {
        static auto* cache = new RegistryDbCache();
        return *cache;
    }

    // Drops an entry; a connection inherited across fork() is left open
    // untouched, since closing it could disturb the parent's locks.
    void Forget(std::map<std::string, std::shared_ptr<RegistryDb>>::iterator it) {
        if (it->second->pid_ != getpid()) {
            it->second->statements_.Abandon();
            it->second->db_ = nullptr;
        }
        byFile.erase(it);
    }
};

RegistryDb::RegistryDb(Passkey, std::string dir, std::string file, sqlite3* db)
    : dir_(std::move(dir)), file_(std::move(file)), db_(db), statements_(db), pid_(getpid()) {}

RegistryDb::~RegistryDb() {
    if (db_ == nullptr || pid_ != getpid()) {
        statements_.Abandon();
        return;
    }
    statements_.FinalizeAll();
    sqlite3_close_v2(db_);
}

DWORD RegistryDb::Open(const std::string& dir, bool forWrite, std::shared_ptr<RegistryDb>* out) {
    out->reset();
    std::string file = MachineStoreFile(dir, kRegistryFileName);
    if (forWrite) {
        if (DWORD err = CheckStoreWritable(dir, file))
            return err;
        if (DWORD err = EnsureStoreDir(dir))
            return err;
    }

    RegistryDbCache& cache = RegistryDbCache::Get();
    dev_t dev = 0;
    ino_t ino = 0;
    bool exists = StatFile(file, &dev, &ino);
    auto it = cache.byFile.find(file);
    if (it != cache.byFile.end()) {
        const RegistryDb& cached = *it->second;
        // A connection opened while the store was read-only cannot write.
        bool usable = !(forWrite && cached.readOnly_);
        if (exists && usable && cached.pid_ == getpid() && cached.dev_ == dev &&
            cached.ino_ == ino) {
            *out = it->second;
            return ERROR_SUCCESS;
        }
        cache.Forget(it);
    }
    if (!exists && !forWrite)
        return ERROR_FILE_NOT_FOUND;

    bool writable = CheckStoreWritable(dir, file) == ERROR_SUCCESS;
    int flags = writable ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    auto db = std::make_shared<RegistryDb>(Passkey{}, dir, file, raw);
    db->readOnly_ = !writable;
    if (rc != SQLITE_OK)
        return forWrite ? ERROR_CANTWRITE : ERROR_CANTREAD;
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (DWORD err = db->InitSchema(writable))
        return err;
    if (!StatFile(file, &db->dev_, &db->ino_))
        return ERROR_CANTREAD;
    cache.byFile[file] = db;
    *out = std::move(db);
    return ERROR_SUCCESS;
}

DWORD RegistryDb::InitSchema(bool writable) {
    if (writable) {
        if (DWORD err = Exec("BEGIN IMMEDIATE", true))
            return err;
        if (DWORD err = Exec(kSchema, true)) {
            Exec("ROLLBACK", true);
            return err;
        }
        return Exec("COMMIT", true);
    }
    // A read-only store that was never written holds no registry yet.
    Statement probe(statements_,
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'reg_keys'");
    int rc = probe.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    return SqliteError(rc, false);
}

DWORD RegistryDb::CheckWritable() const {
    return CheckStoreWritable(dir_, file_);
}

DWORD RegistryDb::Exec(const char* sql, bool write) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : SqliteError(rc, write);
}

// One statement without rows, prepared once.
DWORD RegistryDb::Run(const char* sql, bool write) {
    Statement st(statements_, sql);
    int rc = st.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : SqliteError(rc, write);
}

DWORD RegistryDb::Begin(bool write) {
    if (depth_ > 0) {
        if (DWORD err = Run("SAVEPOINT nested", write))
            return err;
        ++depth_;
        return ERROR_SUCCESS;
    }
    if (DWORD err = Run(write ? "BEGIN IMMEDIATE" : "BEGIN", write))
        return err;
    depth_ = 1;
    outerWrite_ = write;
    return ERROR_SUCCESS;
}

DWORD RegistryDb::Commit() {
    if (depth_ > 1) {
        --depth_;
        return Run("RELEASE nested", true);
    }
    DWORD err = Run("COMMIT", outerWrite_);
    if (err != ERROR_SUCCESS) {
        Run("ROLLBACK", outerWrite_);
    }
    depth_ = 0;
    return err;
}

void RegistryDb::Rollback() {
    if (depth_ > 1) {
        --depth_;
        Run("ROLLBACK TO nested", true);
        Run("RELEASE nested", true);
        return;
    }
    Run("ROLLBACK", outerWrite_);
    depth_ = 0;
}

bool RegistryDb::ReadChangeCounter(uint32_t* counter) {
    // The file change counter: four big-endian bytes at offset 24 of the
    // database header, read through SQLite's own file.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr)
        return false;
    unsigned char bytes[4];
    if (file->pMethods->xRead(file, bytes, sizeof(bytes), 24) != SQLITE_OK)
        return false;
    *counter = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
               uint32_t{bytes[3]};
    return true;
}

const ReadCache* RegistryDb::CurrentReads() {
    uint32_t counter = 0;
    if (depth_ > 0 || !ReadChangeCounter(&counter) || !reads_.StampedAt(counter))
        return nullptr;
    return &reads_;
}

ReadCache* RegistryDb::ReadsToRecord() {
    if (depth_ != 1 || outerWrite_)
        return nullptr;
    // Takes the store's read lock for the transaction unless a statement
    // took it already; while it is held, the counter cannot move.
    Statement lock(statements_, "PRAGMA data_version");
    uint32_t counter = 0;
    if (lock.Step() != SQLITE_ROW || !ReadChangeCounter(&counter))
        return nullptr;
    reads_.Restamp(counter);
    return &reads_;
}

DWORD RegistryDb::KeyExists(int64_t id, bool* exists) {
    return HasRow(statements_, exists, "SELECT 1 FROM reg_keys WHERE id = ?1", id);
}

DWORD RegistryDb::FindChild(int64_t parent, std::string_view name, int64_t* id) {
    Statement st(statements_, "SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
    st.BindAll(parent, FoldName(name));
    if (DWORD err = FirstRow(st, ERROR_FILE_NOT_FOUND))
        return err;
    *id = st.ColumnInt(0);
    return ERROR_SUCCESS;
}

DWORD RegistryDb::CreateChild(int64_t parent, std::string_view name, int64_t* id) {
    if (DWORD err =
            Change(statements_,
                   "INSERT INTO reg_keys(parent, name, fold, last_write) VALUES(?1, ?2, ?3, ?4)",
                   parent, name, FoldName(name), Now()))
        return err;
    *id = sqlite3_last_insert_rowid(db_);
    return Touch(parent);
}

DWORD RegistryDb::GetValue(int64_t key, std::string_view name, ValueRecord* out) {
    Statement st(statements_,
                 "SELECT name, type, data FROM reg_values WHERE key_id = ?1 AND fold = ?2");
    st.BindAll(key, FoldName(name));
    if (DWORD err = FirstRow(st, ERROR_FILE_NOT_FOUND))
        return err;
    out->name = st.ColumnBlob(0);
    out->type = static_cast<DWORD>(st.ColumnInt(1));
    out->data = st.ColumnBlob(2);
    return ERROR_SUCCESS;
}

DWORD RegistryDb::SetValue(int64_t key, std::string_view name, DWORD type, std::string_view data) {
    // An existing value keeps its name's case and its place in the order.
    std::string fold = FoldName(name);
    if (DWORD err =
            Change(statements_,
                   "UPDATE reg_values SET type = ?3, data = ?4 WHERE key_id = ?1 AND fold = ?2",
                   key, fold, type, data))
        return err;
    if (sqlite3_changes(db_) == 0) {
        if (DWORD err = Change(statements_,
                               "INSERT INTO reg_values(key_id, name, fold, type, data)"
                               " VALUES(?1, ?2, ?3, ?4, ?5)",
                               key, name, fold, type, data))
            return err;
    }
    return Touch(key);
}

DWORD RegistryDb::DeleteValue(int64_t key, std::string_view name) {
    if (DWORD err = Change(statements_, "DELETE FROM reg_values WHERE key_id = ?1 AND fold = ?2",
                           key, FoldName(name)))
        return err;
    if (sqlite3_changes(db_) == 0)
        return ERROR_FILE_NOT_FOUND;
    return Touch(key);
}

DWORD RegistryDb::ListSubkeys(int64_t key, std::vector<SubkeyRecord>* out) {
    out->clear();
    Statement st(statements_,
                 "SELECT name, last_write FROM reg_keys WHERE parent = ?1 ORDER BY fold");
    st.BindAll(key);
    return EachRow(st, [&] { out->push_back({st.ColumnBlob(0), st.ColumnInt(1)}); });
}

DWORD RegistryDb::ListValues(int64_t key, std::vector<ValueRecord>* out) {
    out->clear();
    Statement st(statements_,
                 "SELECT name, type, data FROM reg_values WHERE key_id = ?1 ORDER BY rowid");
    st.BindAll(key);
    return EachRow(st, [&] {
        out->push_back({st.ColumnBlob(0), static_cast<DWORD>(st.ColumnInt(1)), st.ColumnBlob(2)});
    });
}

DWORD RegistryDb::HasSubkeys(int64_t key, bool* has) {
    return HasRow(statements_, has, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1", key);
}

DWORD RegistryDb::DeleteTree(int64_t key, bool includeSelf) {
    if (DWORD err = Change(statements_,
                           "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
                           " SELECT k.id FROM reg_keys k JOIN t ON k.parent = t.id)"
                           " DELETE FROM reg_values WHERE key_id IN (SELECT id FROM t)",
                           key))
        return err;
    return Change(statements_,
                  "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
                  " SELECT k.id FROM reg_keys k JOIN t ON k.parent = t.id)"
                  " DELETE FROM reg_keys WHERE id IN (SELECT id FROM t)"
                  " AND (?2 OR id <> ?1)",
                  key, includeSelf ? 1 : 0);
}

DWORD RegistryDb::Touch(int64_t key) {
    return Change(statements_, "UPDATE reg_keys SET last_write = ?2 WHERE id = ?1", key, Now());
}

DWORD RegistryDb::GetKeySecurity(int64_t key, bool* present, std::string* dacl) {
    Statement st(statements_, "SELECT security IS NOT NULL, security FROM reg_keys WHERE id = ?1");
    st.BindAll(key);
    if (DWORD err = FirstRow(st, ERROR_KEY_DELETED))
        return err;
    *present = st.ColumnInt(0) != 0;
    *dacl = *present ? st.ColumnBlob(1) : std::string();
    return ERROR_SUCCESS;
}

DWORD RegistryDb::SetKeySecurity(int64_t key, std::string_view dacl) {
    return Change(statements_, "UPDATE reg_keys SET security = ?2 WHERE id = ?1", key, dacl);
}

std::pair<int64_t, int64_t> RegistryDb::Generation() {
    Statement st(statements_, "PRAGMA data_version");
    int64_t version = st.Step() == SQLITE_ROW ? st.ColumnInt(0) : -1;
    return {version, static_cast<int64_t>(sqlite3_total_changes64(db_))};
}

} // namespace kvwin::registry
