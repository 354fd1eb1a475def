// One registry call on an open handle: takes the registry lock, finds the
// handle's key, checks the rights the call needs, opens the key's database,
// begins the transaction and resolves the key's id in it. Every Reg*
// function that works on an existing key starts this way; the first failure
// is kept as the Windows error code the function returns.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "registry/open_key.h"
#include "registry/registry_db.h"
#include <errhandlingapi.h>
#include <winreg.h>

namespace kvwin::registry {

enum class KeyUse {
    Read,        // a read transaction
    Write,       // a write transaction on keys that exist
    WriteCreate, // a write transaction; the classes root is created if missing
};

class KeyCall {
  public:
    // `required` are the rights the handle must have been opened with (0 for
    // none).
    KeyCall(HKEY handle, REGSAM required, KeyUse use);
    KeyCall(const KeyCall&) = delete;
    KeyCall& operator=(const KeyCall&) = delete;

    // ERROR_SUCCESS when everything below is ready.
    DWORD status() const { return status_; }
    OpenKey& key() const { return *key_; }
    RegistryDb& db() const { return *db_; }
    const std::shared_ptr<RegistryDb>& sharedDb() const { return db_; }
    int64_t id() const { return id_; }

    // Ends the transaction; only after a successful start.
    DWORD Commit() { return status_ != ERROR_SUCCESS ? status_ : tx_->Commit(); }

  private:
    DWORD Start(HKEY handle, REGSAM required, KeyUse use);

    // Declared in the order of taking; released in reverse, so the
    // transaction ends before the lock is given up.
    std::lock_guard<std::recursive_mutex> lock_;
    std::shared_ptr<OpenKey> key_;
    std::shared_ptr<RegistryDb> db_;
    std::optional<Transaction> tx_;
    int64_t id_ = 0;
    DWORD status_ = 0;
};

} // namespace kvwin::registry
