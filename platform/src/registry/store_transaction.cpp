// A write transaction spanning several registry calls.
#include "registry/store_transaction.h"

#include "machine/machine_store.h"
#include <errhandlingapi.h>

namespace kvwin::registry {

StoreTransaction::StoreTransaction() : lock_(RegistryMutex()) {
    status_ = RegistryDb::Open(MachineStoreDir(), true, &db_);
    if (status_ != ERROR_SUCCESS)
        return;
    tx_.emplace(*db_, true);
    status_ = tx_->status();
}

StoreTransaction::~StoreTransaction() {
    tx_.reset(); // rolls back unless committed
}

DWORD StoreTransaction::Commit() {
    if (status_ != ERROR_SUCCESS)
        return status_;
    return tx_->Commit();
}

} // namespace kvwin::registry
