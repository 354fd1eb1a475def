// The cryptographic steps of one encryption or decryption: a key container
// of the machine opened (or created), an RC4 key derived from the MD5 digest
// of the key material with the base provider's default length, and the
// bytes en- or decrypted in place as one final block. Each direction has a
// container and a semaphore of its own, so the two may run side by side.
#pragma once

#include <string>

#include <windef.h>

namespace kvhelper {

// Texts are handled in buffers of 256 bytes with room for a terminator.
inline constexpr size_t kMaxCipherBytes = 255;

struct CipherDirection {
    const char* semaphoreName;
    const char* containerName;
    bool encrypts;
    const char* cipherFailedText;
    const char* keysetNotDeletedText;
};

extern const CipherDirection kEncryption;
extern const CipherDirection kDecryption;

// What failed: the error description (with "%x" for the code) and the code.
struct CipherFailure {
    const char* text = nullptr;
    DWORD error = 0;
};

// Runs the steps over *bytes (at most kMaxCipherBytes) in the direction's
// container. On failure, what the steps obtained is released and the
// container is left in place for the next call of the direction to open.
bool CipherInContainer(const CipherDirection& direction, const std::string& keyMaterial,
                       std::string* bytes, CipherFailure* failure);

// Deletes the direction's container; false with *error when that fails.
bool DeleteContainer(const CipherDirection& direction, DWORD* error);

} // namespace kvhelper
