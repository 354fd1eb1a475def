// Several registry calls as one transaction of the current machine store:
// between construction and Commit() every registry call of this thread joins
// one write transaction (other threads wait; other processes wait on the
// database lock), and without Commit() all of it is rolled back. Used where
// a read-modify-write or a whole import must not interleave with others.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "registry/registry_db.h"

namespace kvwin::registry {

class StoreTransaction {
  public:
    StoreTransaction();
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // ERROR_SUCCESS when the transaction is open.
    DWORD status() const { return status_; }
    DWORD Commit();

  private:
    std::unique_lock<std::recursive_mutex> lock_;
    std::shared_ptr<RegistryDb> db_;
    std::optional<Transaction> tx_;
    DWORD status_ = 0;
};

} // namespace kvwin::registry
