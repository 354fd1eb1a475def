// Registry key handles. An opened key is an entry of the process's handle
// table. The predefined root keys stand beside it, in one table written
// here: they need no opening and survive closing, and each has one OpenKey
// per process (it keeps the root's enumeration snapshot), bound to the
// current machine store whenever it is used.
#include "handles/handle_table.h"
#include "machine/machine_store.h"
#include "registry/open_key.h"

namespace kvwin::registry {

namespace {

using handles::HandleKind;
using handles::HandleTable;

struct PredefinedKey {
    HKEY handle;
    int64_t id;       // the root key's id in the store (0 for the classes root)
    bool classesRoot; // HKEY_CLASSES_ROOT: HKLM\SOFTWARE\Classes
};

constexpr size_t kPredefinedCount = 4;

const PredefinedKey (&PredefinedKeys())[kPredefinedCount] {
    static const PredefinedKey keys[kPredefinedCount] = {
        {HKEY_CLASSES_ROOT, 0, true},
        {HKEY_CURRENT_USER, kCurrentUserId, false},
        {HKEY_LOCAL_MACHINE, kLocalMachineId, false},
        {HKEY_USERS, kUsersId, false},
    };
    return keys;
}

// The OpenKey of a predefined root; nullptr for any other handle.
// Never destroyed, like the handle table.
std::shared_ptr<OpenKey> FindRootKey(HKEY handle) {
    static auto* roots = [] {
        auto* keys = new std::shared_ptr<OpenKey>[kPredefinedCount];
        for (size_t i = 0; i < kPredefinedCount; ++i) {
            keys[i] = std::make_shared<OpenKey>();
            keys[i]->id = PredefinedKeys()[i].id;
            keys[i]->access = KEY_ALL_ACCESS;
            keys[i]->predefined = true;
            keys[i]->classesRoot = PredefinedKeys()[i].classesRoot;
        }
        return keys;
    }();
    for (size_t i = 0; i < kPredefinedCount; ++i) {
        if (PredefinedKeys()[i].handle == handle)
            return roots[i];
    }
    return nullptr;
}

} // namespace

std::shared_ptr<OpenKey> FindOpenKey(HKEY handle) {
    if (std::shared_ptr<OpenKey> root = FindRootKey(handle)) {
        std::string dir = MachineStoreDir();
        if (root->dir != dir) {
            root->DropListing();
            root->dir = std::move(dir);
        }
        return root;
    }
    return HandleTable::Get().Find<OpenKey>(handle, HandleKind::RegistryKey);
}

HKEY AddOpenKey(std::shared_ptr<OpenKey> key) {
    return static_cast<HKEY>(HandleTable::Get().Add(HandleKind::RegistryKey, std::move(key)));
}

DWORD CloseOpenKey(HKEY handle) {
    if (FindRootKey(handle) != nullptr)
        return ERROR_SUCCESS;
    if (HandleTable::Get().Remove(handle, HandleKind::RegistryKey) == nullptr)
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

} // namespace kvwin::registry
