// A write transaction spanning several registry calls: it holds the registry
// lock and the outermost transaction of the store's connection, which every
// registry call of this thread joins as a nested one.
#include <kvwin/store_transaction.h>

#include <mutex>
#include <optional>

#include "machine/machine_store.h"
#include "registry/registry_db.h"

namespace kvwin {

struct StoreTransaction::Open {
    std::unique_lock<std::recursive_mutex> lock{registry::RegistryMutex()};
    std::shared_ptr<registry::RegistryDb> db;
    std::optional<registry::Transaction> tx;
};

StoreTransaction::StoreTransaction() : open_(std::make_unique<Open>()) {
    status_ = registry::RegistryDb::Open(MachineStoreDir(), true, &open_->db);
    if (status_ != ERROR_SUCCESS)
        return;
    open_->tx.emplace(*open_->db, true);
    status_ = open_->tx->status();
}

StoreTransaction::~StoreTransaction() {
    open_->tx.reset(); // rolls back unless committed, before the lock goes
}

DWORD StoreTransaction::status() const {
    return status_;
}

DWORD StoreTransaction::Commit() {
    if (status_ != ERROR_SUCCESS)
        return status_;
    return open_->tx->Commit();
}

} // namespace kvwin
