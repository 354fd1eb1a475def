// The registry functions of <winreg.h> over the machine store's registry
// database. Every call holds RegistryMutex() (web-server threads share the
// handle table and connections) and runs in one database transaction, except
// that opening a key and querying a value are answered from the
// connection's read cache while the store has not changed since.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "registry/key_call.h"
#include "registry/key_path.h"
#include "registry/open_key.h"
#include "registry/registry_db.h"
#include <winreg.h>

using kvwin::registry::KeyCall;
using kvwin::registry::KeyUse;
using kvwin::registry::OpenKey;
using kvwin::registry::ReadCache;
using kvwin::registry::RegistryDb;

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

DWORD WalkPath(RegistryDb& db, int64_t start, const std::vector<std::string>& names, int64_t* id) {
    int64_t current = start;
    for (const std::string& name : names) {
        if (DWORD err = db.FindChild(current, name, &current))
            return err;
    }
    *id = current;
    return ERROR_SUCCESS;
}

// The key a handle stands for, as far as the read cache of its store can
// answer for it now: the registry lock is held, and reads() is null when
// the call must go to the database (the cache is stale or does not know the
// key, or the handle is not open or lacks the rights, which the full call
// reports).
class CachedRead {
  public:
    CachedRead(HKEY handle, REGSAM required) : lock_(kvwin::registry::RegistryMutex()) {
        key_ = kvwin::registry::FindOpenKey(handle);
        if (key_ == nullptr || (key_->access & required) != required)
            return;
        if (RegistryDb::Open(key_->dir, false, &db_) != ERROR_SUCCESS)
            return;
        const ReadCache* reads = db_->CurrentReads();
        if (reads != nullptr && KeyId(*reads))
            reads_ = reads;
    }

    const ReadCache* reads() const { return reads_; }
    const OpenKey& key() const { return *key_; }
    RegistryDb& db() const { return *db_; }
    int64_t id() const { return id_; }

  private:
    bool KeyId(const ReadCache& reads) {
        if (key_->classesRoot) {
            const int64_t* id =
                reads.FindPath(kvwin::registry::kLocalMachineId,
                               kvwin::registry::FoldedKeyPath({"SOFTWARE", "Classes"}));
            if (id == nullptr || *id == ReadCache::kMissingKey)
                return false;
            id_ = *id;
            return true;
        }
        if (!key_->predefined && !reads.KnowsKey(key_->id))
            return false;
        id_ = key_->id;
        return true;
    }

    std::lock_guard<std::recursive_mutex> lock_;
    std::shared_ptr<OpenKey> key_;
    std::shared_ptr<RegistryDb> db_;
    const ReadCache* reads_ = nullptr;
    int64_t id_ = 0;
};

// A new handle for key `id` of the store of `base`.
HKEY AddKey(const OpenKey& base, int64_t id, REGSAM access) {
    auto key = std::make_shared<OpenKey>();
    key->dir = base.dir;
    key->id = id;
    key->access = access;
    return kvwin::registry::AddOpenKey(std::move(key));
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

// Entry `index` of one of the key's listings (`listing`, filled by `list`),
// which is read from the database once while the database does not change.
// A store or classes root that does not exist yet has nothing to enumerate.
template <typename Record>
DWORD ListedEntry(KeyCall& call, kvwin::registry::Listing<Record> OpenKey::*listing,
                  DWORD (RegistryDb::*list)(int64_t, std::vector<Record>*), DWORD index,
                  const Record** entry) {
    if (call.status() == ERROR_FILE_NOT_FOUND)
        return ERROR_NO_MORE_ITEMS;
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    RefreshListing(call.key(), call.sharedDb());
    kvwin::registry::Listing<Record>& entries = call.key().*listing;
    if (!entries.listed) {
        if (DWORD err = (call.db().*list)(call.id(), &entries.items))
            return err;
        entries.listed = true;
    }
    call.Commit();
    if (index >= entries.items.size())
        return ERROR_NO_MORE_ITEMS;
    *entry = &entries.items[index];
    return ERROR_SUCCESS;
}

std::string ValueName(LPCSTR name) {
    return name == nullptr ? std::string() : std::string(name);
}

// Copies an enumerated name with its terminator; the size excludes it.
LSTATUS CopyName(const std::string& name, LPSTR out, LPDWORD outSize) {
    if (name.size() + 1 > *outSize)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    *outSize = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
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

// A new handle for key `id`, found below the key of `base`; a handle with a
// write right needs a store that may be written.
LSTATUS OpenFound(const OpenKey& base, RegistryDb& db, int64_t id, REGSAM access, PHKEY out) {
    if ((access & kWriteRights) != 0) {
        if (DWORD err = db.CheckWritable())
            return err;
    }
    *out = AddKey(base, id, access);
    return ERROR_SUCCESS;
}

LSTATUS AnswerValue(const kvwin::registry::ValueRecord& value, LPDWORD type, LPBYTE data,
                    LPDWORD size) {
    if (type != nullptr)
        *type = value.type;
    return CopyData(value.data, data, size);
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
    REGSAM access = NormalizeAccess(samDesired);
    std::vector<std::string> names = kvwin::registry::SplitKeyPath(lpSubKey);
    std::string folded = kvwin::registry::FoldedKeyPath(names);
    {
        CachedRead cached(hKey, 0);
        if (const ReadCache* reads = cached.reads()) {
            int64_t id = cached.id();
            const int64_t* found = folded.empty() ? &id : reads->FindPath(id, folded);
            if (found != nullptr && *found == ReadCache::kMissingKey)
                return ERROR_FILE_NOT_FOUND;
            if (found != nullptr)
                return OpenFound(cached.key(), cached.db(), *found, access, phkResult);
        }
    }
    KeyCall call(hKey, 0, KeyUse::Read);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    int64_t id = 0;
    DWORD err = WalkPath(call.db(), call.id(), names, &id);
    if (err == ERROR_SUCCESS || err == ERROR_FILE_NOT_FOUND) {
        if (ReadCache* reads = call.db().ReadsToRecord()) {
            reads->AddKey(call.id());
            if (!folded.empty())
                reads->AddPath(call.id(), folded,
                               err == ERROR_SUCCESS ? id : ReadCache::kMissingKey);
        }
    }
    if (err != ERROR_SUCCESS)
        return err;
    if (DWORD commitErr = call.Commit())
        return commitErr;
    return OpenFound(call.key(), call.db(), id, access, phkResult);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyCall call(hKey, 0, KeyUse::WriteCreate);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    REGSAM access = NormalizeAccess(samDesired);
    RegistryDb& db = call.db();
    int64_t id = call.id();
    bool created = false;
    for (const std::string& name : kvwin::registry::SplitKeyPath(lpSubKey)) {
        DWORD err = db.FindChild(id, name, &id);
        if (err == ERROR_FILE_NOT_FOUND) {
            if ((call.key().access & KEY_CREATE_SUB_KEY) == 0)
                return ERROR_ACCESS_DENIED;
            err = db.CreateChild(id, name, &id);
            created = true;
        }
        if (err != ERROR_SUCCESS)
            return err;
    }
    if (DWORD err = call.Commit())
        return err;
    *phkResult = AddKey(call.key(), id, access);
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    const std::string name = ValueName(lpValueName);
    const std::string folded = kvwin::registry::FoldName(name);
    {
        CachedRead cached(hKey, KEY_QUERY_VALUE);
        if (const ReadCache* reads = cached.reads()) {
            if (const auto* value = reads->FindValue(cached.id(), folded)) {
                if (!value->has_value())
                    return ERROR_FILE_NOT_FOUND;
                return AnswerValue(**value, lpType, lpData, lpcbData);
            }
        }
    }
    KeyCall call(hKey, KEY_QUERY_VALUE, KeyUse::Read);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    kvwin::registry::ValueRecord value;
    DWORD err = call.db().GetValue(call.id(), name, &value);
    if (err == ERROR_SUCCESS || err == ERROR_FILE_NOT_FOUND) {
        if (ReadCache* reads = call.db().ReadsToRecord()) {
            reads->AddKey(call.id());
            reads->AddValue(call.id(), folded,
                            err == ERROR_SUCCESS ? std::optional(value) : std::nullopt);
        }
    }
    if (err != ERROR_SUCCESS)
        return err;
    call.Commit();
    return AnswerValue(value, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    if (lpData == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    // The store keeps a value's bytes in one SQLite blob, whose length is an int.
    if (cbData > static_cast<DWORD>(INT_MAX))
        return ERROR_NOT_ENOUGH_MEMORY;
    KeyCall call(hKey, KEY_SET_VALUE, KeyUse::WriteCreate);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    std::string_view data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    if (DWORD err = call.db().SetValue(call.id(), ValueName(lpValueName), dwType, data))
        return err;
    return call.Commit();
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    KeyCall call(hKey, KEY_SET_VALUE, KeyUse::Write);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    if (DWORD err = call.db().DeleteValue(call.id(), ValueName(lpValueName)))
        return err;
    return call.Commit();
}

// Deletes a key that has no subkeys; an empty name deletes hKey itself.
LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyCall call(hKey, 0, KeyUse::Write);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    RegistryDb& db = call.db();
    int64_t id = 0;
    if (DWORD err = WalkPath(db, call.id(), kvwin::registry::SplitKeyPath(lpSubKey), &id))
        return err;
    if (IsRootId(id))
        return ERROR_ACCESS_DENIED;
    bool hasSubkeys = false;
    if (DWORD err = db.HasSubkeys(id, &hasSubkeys))
        return err;
    if (hasSubkeys)
        return ERROR_ACCESS_DENIED;
    if (DWORD err = db.DeleteTree(id, true))
        return err;
    return call.Commit();
}

// Deletes a key with all its subkeys and values; without a subkey name, the
// values and subkeys of hKey, keeping hKey itself.
LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    KeyCall call(hKey, 0, KeyUse::Write);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    std::vector<std::string> path = kvwin::registry::SplitKeyPath(lpSubKey);
    int64_t id = 0;
    if (DWORD err = WalkPath(call.db(), call.id(), path, &id))
        return err;
    bool includeSelf = !path.empty() && !IsRootId(id);
    if (DWORD err = call.db().DeleteTree(id, includeSelf))
        return err;
    return call.Commit();
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyCall call(hKey, KEY_ENUMERATE_SUB_KEYS, KeyUse::Read);
    const kvwin::registry::SubkeyRecord* entry = nullptr;
    if (DWORD err = ListedEntry(call, &OpenKey::subkeys, &RegistryDb::ListSubkeys, dwIndex, &entry))
        return err;
    if (DWORD err = CopyName(entry->name, lpName, lpcchName))
        return err;
    if (lpClass != nullptr && lpcchClass != nullptr) {
        if (*lpcchClass < 1)
            return ERROR_MORE_DATA;
        lpClass[0] = '\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr)
        *lpftLastWriteTime = ToFileTime(entry->lastWrite);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
        (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyCall call(hKey, KEY_QUERY_VALUE, KeyUse::Read);
    const kvwin::registry::ValueRecord* entry = nullptr;
    if (DWORD err = ListedEntry(call, &OpenKey::values, &RegistryDb::ListValues, dwIndex, &entry))
        return err;
    if (DWORD err = CopyName(entry->name, lpValueName, lpcchValueName))
        return err;
    if (lpType != nullptr)
        *lpType = entry->type;
    return CopyData(entry->data, lpData, lpcbData);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    // The key goes once no other thread's call still works on it.
    return kvwin::registry::CloseOpenKey(hKey);
}

} // extern "C"
