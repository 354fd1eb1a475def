// Test support for the encryption methods: the names of the semaphores and
// key containers they use, and whether a key container is left behind.
#pragma once

#include <wincrypt.h>

namespace kvhelper::test {

inline constexpr const char* kEncryptSemaphore = "DALVORNKV4_ENCRYPT";
inline constexpr const char* kDecryptSemaphore = "DALVORNKV4_DECRYPT";
inline constexpr const char* kEncryptContainer = "D4V7Encrypt";
inline constexpr const char* kDecryptContainer = "D4V7Decrypt";

inline bool ContainerExists(const char* name) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, name, MS_DEF_PROV, PROV_RSA_FULL, CRYPT_MACHINE_KEYSET))
        return false;
    CryptReleaseContext(provider, 0);
    return true;
}

} // namespace kvhelper::test
