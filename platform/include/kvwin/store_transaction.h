// Several registry calls as one transaction of the current machine store:
// between construction and Commit() every registry call of this thread joins
// one write transaction (other threads wait; other processes wait on the
// store's lock), and without Commit() all of it is rolled back. For a
// read-modify-write or a whole import that must not interleave with others.
#pragma once

#include <memory>

#include <windef.h>
#include <winerror.h>

namespace kvwin {

class StoreTransaction {
  public:
    StoreTransaction();
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // ERROR_SUCCESS when the transaction is open; else the registry error
    // (ERROR_ACCESS_DENIED for a store that cannot be written).
    DWORD status() const;
    // Ends the transaction; its result, or status() when it never opened.
    DWORD Commit();

  private:
    struct Open;
    std::unique_ptr<Open> open_;
    DWORD status_;
};

} // namespace kvwin
