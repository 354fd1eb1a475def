// The table of open registry handles. Handle values are never reused, so a
// stale handle fails with ERROR_INVALID_HANDLE instead of reaching another key.
#include <map>

#include "machine/machine_store.h"
#include "registry/open_key.h"

namespace kvwin::registry {

namespace {

constexpr uintptr_t kFirstHandle = 0x1000;
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
    std::map<uintptr_t, std::unique_ptr<OpenKey>> keys;
    uintptr_t next = kFirstHandle;
    OpenKey roots[4];

    static HandleTable& Get() {
        static HandleTable table;
        return table;
    }
};

OpenKey* PredefinedKey(HKEY handle) {
    static const HKEY handles[4] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                    HKEY_USERS};
    static const int64_t ids[4] = {0, kCurrentUserId, kLocalMachineId, kUsersId};
    for (int i = 0; i < 4; ++i) {
        if (handle != handles[i])
            continue;
        OpenKey& root = HandleTable::Get().roots[i];
        std::string dir = MachineStoreDir();
        if (root.dir != dir) {
            root.DropListing();
            root.dir = dir;
        }
        root.id = ids[i];
        root.access = KEY_ALL_ACCESS;
        root.predefined = true;
        root.classesRoot = i == 0;
        return &root;
    }
    return nullptr;
}

} // namespace

OpenKey* FindOpenKey(HKEY handle) {
    if (OpenKey* root = PredefinedKey(handle))
        return root;
    HandleTable& table = HandleTable::Get();
    auto it = table.keys.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.keys.end() ? nullptr : it->second.get();
}

HKEY AddOpenKey(std::unique_ptr<OpenKey> key) {
    HandleTable& table = HandleTable::Get();
    uintptr_t value = table.next;
    table.next += kHandleStep;
    table.keys.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

bool RemoveOpenKey(HKEY handle) {
    return HandleTable::Get().keys.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
}

} // namespace kvwin::registry
