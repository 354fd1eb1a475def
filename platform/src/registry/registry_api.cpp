// The registry functions of win/registry.h over the machine store's registry
// database. Every call holds RegistryMutex() (web-server threads share the
// handle table and connections) and runs in one database transaction.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "registry/key_path.h"
#include "registry/open_key.h"
#include "registry/registry_db.h"
#include "win/registry.h"

using kvwin::registry::OpenKey;
using kvwin::registry::RegistryDb;
using kvwin::registry::Transaction;

namespace {

constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Generic and maximum rights turn into key rights; the view flags of 64-bit
// Windows mean nothing here.
REGSAM NormalizeAccess(REGSAM sam) {
    REGSAM result = sam & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY | kGenericRead | kGenericWrite |
                            kGenericExecute | kGenericAll | kMaximumAllowed);
    if (sam & (kGenericRead | kGenericExecute))
        result |= KEY_READ;
    if (sam & kGenericWrite)
        result |= KEY_WRITE;
    if (sam & (kGenericAll | kMaximumAllowed))
        result |= KEY_ALL_ACCESS;
    return result;
}

bool IsRootId(int64_t id) {
    return id == kvwin::registry::kLocalMachineId || id == kvwin::registry::kUsersId ||
           id == kvwin::registry::kCurrentUserId;
}

// The database of a key's store. A store that does not exist yet holds no
// keys: a predefined root is then empty, an opened key gone.
DWORD OpenDb(const OpenKey& key, bool write, std::shared_ptr<RegistryDb>* db) {
    DWORD err = RegistryDb::Open(key.dir, write, db);
    if (err == ERROR_FILE_NOT_FOUND && !key.predefined)
        return ERROR_KEY_DELETED;
    return err;
}

// The id of the key inside a transaction; the classes root is created on
// first write.
DWORD ResolveKey(const OpenKey& key, RegistryDb& db, bool create, int64_t* id) {
    if (key.classesRoot) {
        int64_t current = kvwin::registry::kLocalMachineId;
        for (const char* name : {"SOFTWARE", "Classes"}) {
            DWORD err = db.FindChild(current, name, &current);
            if (err == ERROR_FILE_NOT_FOUND && create)
                err = db.CreateChild(current, name, &current);
            if (err != ERROR_SUCCESS)
                return err;
        }
        *id = current;
        return ERROR_SUCCESS;
    }
    if (key.predefined) {
        *id = key.id;
        return ERROR_SUCCESS;
    }
    bool exists = false;
    if (DWORD err = db.KeyExists(key.id, &exists))
        return err;
    if (!exists)
        return ERROR_KEY_DELETED;
    *id = key.id;
    return ERROR_SUCCESS;
}

DWORD WalkPath(RegistryDb& db, int64_t start, const std::vector<std::string>& names, int64_t* id) {
    int64_t current = start;
    for (const std::string& name : names) {
        if (DWORD err = db.FindChild(current, name, &current))
            return err;
    }
    *id = current;
    return ERROR_SUCCESS;
}

// Brings the key's enumeration snapshot up to date with the database.
void RefreshListing(OpenKey& key, const std::shared_ptr<RegistryDb>& db) {
    auto generation = db->Generation();
    if (key.listedDb == db && key.listedGeneration == generation)
        return;
    key.DropListing();
    key.listedDb = db;
    key.listedGeneration = generation;
}

std::string ValueName(LPCSTR name) {
    return name == nullptr ? std::string() : std::string(name);
}

// Copies a value's data by the buffer rules of RegQueryValueExA.
LSTATUS CopyData(const std::string& data, LPBYTE out, LPDWORD outSize) {
    if (outSize == nullptr)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(data.size());
    if (out != nullptr && *outSize < needed) {
        *outSize = needed;
        return ERROR_MORE_DATA;
    }
    if (out != nullptr && needed > 0)
        std::memcpy(out, data.data(), needed);
    *outSize = needed;
    return ERROR_SUCCESS;
}

FILETIME ToFileTime(int64_t seconds) {
    // FILETIME counts 100-ns intervals since 1601-01-01.
    constexpr uint64_t kEpochDelta = 11644473600ull;
    uint64_t ticks = (static_cast<uint64_t>(seconds) + kEpochDelta) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

} // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* base = kvwin::registry::FindOpenKey(hKey);
    if (base == nullptr)
        return ERROR_INVALID_HANDLE;
    REGSAM access = NormalizeAccess(samDesired);

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*base, false, &db))
        return err;
    Transaction tx(*db, false);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*base, *db, false, &id))
        return err;
    if (DWORD err = WalkPath(*db, id, kvwin::registry::SplitKeyPath(lpSubKey), &id))
        return err;
    if (DWORD err = tx.Commit())
        return err;
    if ((access & kWriteRights) != 0) {
        if (DWORD err = db->CheckWritable())
            return err;
    }

    auto key = std::make_unique<OpenKey>();
    key->dir = base->dir;
    key->id = id;
    key->access = access;
    *phkResult = kvwin::registry::AddOpenKey(std::move(key));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* base = kvwin::registry::FindOpenKey(hKey);
    if (base == nullptr)
        return ERROR_INVALID_HANDLE;
    REGSAM access = NormalizeAccess(samDesired);

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*base, true, &db))
        return err;
    Transaction tx(*db, true);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*base, *db, true, &id))
        return err;
    bool created = false;
    for (const std::string& name : kvwin::registry::SplitKeyPath(lpSubKey)) {
        DWORD err = db->FindChild(id, name, &id);
        if (err == ERROR_FILE_NOT_FOUND) {
            if ((base->access & KEY_CREATE_SUB_KEY) == 0)
                return ERROR_ACCESS_DENIED;
            err = db->CreateChild(id, name, &id);
            created = true;
        }
        if (err != ERROR_SUCCESS)
            return err;
    }
    if (DWORD err = tx.Commit())
        return err;

    auto key = std::make_unique<OpenKey>();
    key->dir = base->dir;
    key->id = id;
    key->access = access;
    *phkResult = kvwin::registry::AddOpenKey(std::move(key));
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*key, false, &db))
        return err;
    Transaction tx(*db, false);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*key, *db, false, &id))
        return err;
    kvwin::registry::ValueRecord value;
    if (DWORD err = db->GetValue(id, ValueName(lpValueName), &value))
        return err;
    tx.Commit();
    if (lpType != nullptr)
        *lpType = value.type;
    return CopyData(value.data, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    if (lpData == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*key, true, &db))
        return err;
    Transaction tx(*db, true);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*key, *db, true, &id))
        return err;
    std::string_view data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    if (DWORD err = db->SetValue(id, ValueName(lpValueName), dwType, data))
        return err;
    return tx.Commit();
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*key, true, &db))
        return err;
    Transaction tx(*db, true);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*key, *db, false, &id))
        return err;
    if (DWORD err = db->DeleteValue(id, ValueName(lpValueName)))
        return err;
    return tx.Commit();
}

// Deletes a key that has no subkeys; an empty name deletes hKey itself.
LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*key, true, &db))
        return err;
    Transaction tx(*db, true);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*key, *db, false, &id))
        return err;
    if (DWORD err = WalkPath(*db, id, kvwin::registry::SplitKeyPath(lpSubKey), &id))
        return err;
    if (IsRootId(id))
        return ERROR_ACCESS_DENIED;
    bool hasSubkeys = false;
    if (DWORD err = db->HasSubkeys(id, &hasSubkeys))
        return err;
    if (hasSubkeys)
        return ERROR_ACCESS_DENIED;
    if (DWORD err = db->DeleteTree(id, true))
        return err;
    return tx.Commit();
}

// Deletes a key with all its subkeys and values; without a subkey name, the
// values and subkeys of hKey, keeping hKey itself.
LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;

    std::shared_ptr<RegistryDb> db;
    if (DWORD err = OpenDb(*key, true, &db))
        return err;
    Transaction tx(*db, true);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    if (DWORD err = ResolveKey(*key, *db, false, &id))
        return err;
    std::vector<std::string> path = kvwin::registry::SplitKeyPath(lpSubKey);
    if (DWORD err = WalkPath(*db, id, path, &id))
        return err;
    bool includeSelf = !path.empty() && !IsRootId(id);
    if (DWORD err = db->DeleteTree(id, includeSelf))
        return err;
    return tx.Commit();
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_ENUMERATE_SUB_KEYS) == 0)
        return ERROR_ACCESS_DENIED;

    std::shared_ptr<RegistryDb> db;
    DWORD err = OpenDb(*key, false, &db);
    if (err == ERROR_FILE_NOT_FOUND)
        return ERROR_NO_MORE_ITEMS;
    if (err != ERROR_SUCCESS)
        return err;
    Transaction tx(*db, false);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    err = ResolveKey(*key, *db, false, &id);
    if (err == ERROR_FILE_NOT_FOUND)
        return ERROR_NO_MORE_ITEMS;
    if (err != ERROR_SUCCESS)
        return err;
    RefreshListing(*key, db);
    if (!key->haveSubkeys) {
        if (DWORD listErr = db->ListSubkeys(id, &key->subkeys))
            return listErr;
        key->haveSubkeys = true;
    }
    tx.Commit();
    if (dwIndex >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    const kvwin::registry::SubkeyRecord& entry = key->subkeys[dwIndex];
    if (entry.name.size() + 1 > *lpcchName)
        return ERROR_MORE_DATA;
    std::memcpy(lpName, entry.name.c_str(), entry.name.size() + 1);
    *lpcchName = static_cast<DWORD>(entry.name.size());
    if (lpClass != nullptr && lpcchClass != nullptr) {
        if (*lpcchClass < 1)
            return ERROR_MORE_DATA;
        lpClass[0] = '\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr)
        *lpftLastWriteTime = ToFileTime(entry.lastWrite);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
        (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    OpenKey* key = kvwin::registry::FindOpenKey(hKey);
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::shared_ptr<RegistryDb> db;
    DWORD err = OpenDb(*key, false, &db);
    if (err == ERROR_FILE_NOT_FOUND)
        return ERROR_NO_MORE_ITEMS;
    if (err != ERROR_SUCCESS)
        return err;
    Transaction tx(*db, false);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    int64_t id = 0;
    err = ResolveKey(*key, *db, false, &id);
    if (err == ERROR_FILE_NOT_FOUND)
        return ERROR_NO_MORE_ITEMS;
    if (err != ERROR_SUCCESS)
        return err;
    RefreshListing(*key, db);
    if (!key->haveValues) {
        if (DWORD listErr = db->ListValues(id, &key->values))
            return listErr;
        key->haveValues = true;
    }
    tx.Commit();
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const kvwin::registry::ValueRecord& entry = key->values[dwIndex];
    if (entry.name.size() + 1 > *lpcchValueName)
        return ERROR_MORE_DATA;
    std::memcpy(lpValueName, entry.name.c_str(), entry.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(entry.name.size());
    if (lpType != nullptr)
        *lpType = entry.type;
    return CopyData(entry.data, lpData, lpcbData);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    std::lock_guard lock(kvwin::registry::RegistryMutex());
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE ||
        hKey == HKEY_USERS)
        return ERROR_SUCCESS;
    return kvwin::registry::RemoveOpenKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // extern "C"
