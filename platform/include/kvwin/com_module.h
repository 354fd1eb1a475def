// The lock count of the module (shared object) that includes this header:
// one lock per live object created through com_object.h and one per
// outstanding IClassFactory::LockServer(TRUE). DllCanUnloadNow answers from
// it. The count is hidden from the dynamic linker, so that every module
// keeps its own even when several are loaded into one process.
#pragma once

#include <atomic>

#include <winerror.h>

namespace kvwin::com {

class ModuleLockCount {
  public:
    void Lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { count_.fetch_sub(1, std::memory_order_relaxed); }
    long Count() const { return count_.load(std::memory_order_relaxed); }

  private:
    // Objects of different apartments (threads) share the module.
    std::atomic<long> count_{0};
};

namespace detail {
[[gnu::visibility("hidden")]] inline ModuleLockCount thisModuleLocks;
} // namespace detail

// This module's count.
[[gnu::visibility("hidden")]] inline ModuleLockCount& ThisModule() {
    return detail::thisModuleLocks;
}

// An address inside this module, for finding the module's file.
[[gnu::visibility("hidden")]] inline const void* ThisModuleAddress() {
    return &detail::thisModuleLocks;
}

// DllCanUnloadNow: S_OK when no object and no server lock is outstanding.
[[gnu::visibility("hidden")]] inline HRESULT CanUnloadNow() {
    return ThisModule().Count() == 0 ? S_OK : S_FALSE;
}

} // namespace kvwin::com
