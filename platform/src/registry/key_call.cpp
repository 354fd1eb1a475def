// The common start of the registry calls on an open key.
#include "registry/key_call.h"

#include "registry/key_path.h"
#include <errhandlingapi.h>

namespace kvwin::registry {

namespace {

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
        int64_t current = kLocalMachineId;
        for (const char* name : {"SOFTWARE", "Classes"}) {
            DWORD err = db.FindChild(current, name, &current);
            if (err == ERROR_FILE_NOT_FOUND && create)
                err = db.CreateChild(current, name, &current);
            if (err != ERROR_SUCCESS)
                return err;
        }
        *id = current;
        if (ReadCache* reads = create ? nullptr : db.ReadsToRecord())
            reads->AddPath(kLocalMachineId, FoldedKeyPath({"SOFTWARE", "Classes"}), current);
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

} // namespace

KeyCall::KeyCall(HKEY handle, REGSAM required, KeyUse use) : lock_(RegistryMutex()) {
    status_ = Start(handle, required, use);
}

DWORD KeyCall::Start(HKEY handle, REGSAM required, KeyUse use) {
    key_ = FindOpenKey(handle);
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    if ((key_->access & required) != required)
        return ERROR_ACCESS_DENIED;
    bool write = use != KeyUse::Read;
    if (DWORD err = OpenDb(*key_, write, &db_))
        return err;
    tx_.emplace(*db_, write);
    if (tx_->status() != ERROR_SUCCESS)
        return tx_->status();
    return ResolveKey(*key_, *db_, use == KeyUse::WriteCreate, &id_);
}

} // namespace kvwin::registry
