// The process's one table of handles. Every handle the platform hands out
// (registry keys, modules, semaphores, files, crypt providers, keys and
// hashes) is an entry that carries its kind, so a handle of one kind passed
// where another is expected is found invalid (the caller's
// ERROR_INVALID_HANDLE), as is a handle that was closed: handle values are
// never reused.
//
// The table is created on first use and never destroyed, so that a module
// may still close its handles while the process exits, after the static
// objects of other modules are gone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <windef.h>

namespace kvwin::handles {

enum class HandleKind : uint8_t {
    RegistryKey = 1,
    Module,
    Semaphore,
    CryptProvider,
    CryptHash,
    CryptKey,
    File,
    LsaPolicy,
};

// What a handle stands for; each kind's own record derives from it.
class HandleObject {
  public:
    virtual ~HandleObject() = default;
};

class HandleTable {
  public:
    static HandleTable& Get();

    // A new handle for the object: never NULL, never a value handed out
    // before, never one of the predefined registry keys.
    HANDLE Add(HandleKind kind, std::shared_ptr<HandleObject> object);

    // The object of an open handle of that kind; nullptr when the handle is
    // not open or is of another kind. The object lives while it is held,
    // even when another thread closes the handle meanwhile.
    template <typename Object> std::shared_ptr<Object> Find(HANDLE handle, HandleKind kind) const {
        return std::static_pointer_cast<Object>(FindObject(handle, kind));
    }

    // Closes the handle and gives its object back (nullptr as in Find).
    std::shared_ptr<HandleObject> Remove(HANDLE handle, HandleKind kind);

  private:
    struct Entry {
        HandleKind kind;
        std::shared_ptr<HandleObject> object;
    };

    HandleTable() = default;
    std::shared_ptr<HandleObject> FindObject(HANDLE handle, HandleKind kind) const;

    // Values count up from here in steps of four (the low bits stay clear,
    // as those of Windows handles do).
    static constexpr uintptr_t kFirstHandle = 0x1000;

    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, Entry> entries_;
    uintptr_t next_ = kFirstHandle;
};

} // namespace kvwin::handles
