// Owners of CryptoAPI handles: each releases its provider context, hash or
// key when it goes, in the reverse order of acquiring when they are locals
// of one scope.
#pragma once

#include <wincrypt.h>

namespace kvhelper {

template <class Handle, BOOL (*Free)(Handle)> class CryptHandle {
  public:
    CryptHandle() = default;
    CryptHandle(const CryptHandle&) = delete;
    CryptHandle& operator=(const CryptHandle&) = delete;
    ~CryptHandle() {
        if (handle_ != 0)
            Free(handle_);
    }

    Handle get() const { return handle_; }
    Handle* out() { return &handle_; }

  private:
    Handle handle_ = 0;
};

inline BOOL ReleaseProviderContext(HCRYPTPROV provider) {
    return CryptReleaseContext(provider, 0);
}

using CryptProvider = CryptHandle<HCRYPTPROV, ReleaseProviderContext>;
using CryptHash = CryptHandle<HCRYPTHASH, CryptDestroyHash>;
using CryptKey = CryptHandle<HCRYPTKEY, CryptDestroyKey>;

} // namespace kvhelper
