// The handles this layer gives out for kernel objects (semaphores) and
// CryptoAPI objects. Every entry carries its kind, so a handle used as
// another kind is refused (ERROR_INVALID_HANDLE); values are never reused,
// so a closed handle cannot reach a newer object. Entries are shared
// pointers: a call that found an object keeps it alive while another
// thread closes the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace kvwin {

enum class ObjectKind { Semaphore, CryptProvider, CryptHash, CryptKey };

class HandleObject {
  public:
    virtual ~HandleObject() = default;
};

uintptr_t AddObjectHandle(ObjectKind kind, std::shared_ptr<HandleObject> object);

// The object of an open handle of that kind, or null.
std::shared_ptr<HandleObject> FindObjectHandle(uintptr_t handle, ObjectKind kind);

// Removes the handle and hands back its object; null when the handle is not
// an open one of that kind.
std::shared_ptr<HandleObject> RemoveObjectHandle(uintptr_t handle, ObjectKind kind);

// The kind of an open handle.
std::optional<ObjectKind> ObjectHandleKind(uintptr_t handle);

template <class T> std::shared_ptr<T> FindObject(uintptr_t handle, ObjectKind kind) {
    return std::static_pointer_cast<T>(FindObjectHandle(handle, kind));
}

template <class T> std::shared_ptr<T> RemoveObject(uintptr_t handle, ObjectKind kind) {
    return std::static_pointer_cast<T>(RemoveObjectHandle(handle, kind));
}

} // namespace kvwin
