// The objects behind CryptoAPI handles: a provider context, an MD5 hash and
// an RC4 session key. Each guards itself with a lock, so that one handle may
// be used from several threads.
#pragma once

#include <mutex>
#include <string>

#include "crypt/session_key.h"
#include "handles/handle_table.h"
#include <wincrypt.h>
#include <winerror.h>

namespace kvwin::crypt {

using handles::HandleKind;
using handles::HandleObject;
using handles::HandleTable;

class ProviderContext : public HandleObject {
  public:
    ProviderContext(std::string container, bool machine)
        : container(std::move(container)), machine(machine) {}

    const std::string container; // empty for CRYPT_VERIFYCONTEXT
    const bool machine;
};

class Md5Hash : public HandleObject {
  public:
    Md5Hash() { md5_init(&state); }

    // Adds data to the hash: NTE_BAD_HASH_STATE once the digest was taken.
    DWORD Add(const BYTE* data, DWORD size) {
        std::lock_guard<std::mutex> guard(lock);
        if (finished)
            return static_cast<DWORD>(NTE_BAD_HASH_STATE);
        if (size != 0)
            md5_update(&state, size, data);
        return ERROR_SUCCESS;
    }

    std::mutex lock;
    md5_ctx state;
    // Set once the digest was taken (a key derived); the hash then takes no
    // more data.
    bool finished = false;
    uint8_t digest[kMd5DigestSize] = {};
};

class Rc4Key : public HandleObject {
  public:
    explicit Rc4Key(std::vector<uint8_t> key) : stream(std::move(key)) {}

    std::mutex lock;
    Rc4Stream stream;
};

// CryptoAPI handles are numbers (ULONG_PTR) of the process's handle table.
inline ULONG_PTR AddCryptHandle(HandleKind kind, std::shared_ptr<HandleObject> object) {
    return reinterpret_cast<ULONG_PTR>(HandleTable::Get().Add(kind, std::move(object)));
}

template <class Object> std::shared_ptr<Object> FindCryptHandle(ULONG_PTR handle, HandleKind kind) {
    return HandleTable::Get().Find<Object>(reinterpret_cast<HANDLE>(handle), kind);
}

inline bool RemoveCryptHandle(ULONG_PTR handle, HandleKind kind) {
    return HandleTable::Get().Remove(reinterpret_cast<HANDLE>(handle), kind) != nullptr;
}

} // namespace kvwin::crypt
