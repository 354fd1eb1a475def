// The CryptoAPI steps of the encryption methods. Texts that other
// installations encrypted decrypt only with this exact derivation: the MD5
// digest of the key material and the base provider's 40-bit RC4 key.
#include "text_cipher.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <errhandlingapi.h>
#include <wincrypt.h>

#include "crypt_error_texts.h"
#include "crypt_handles.h"

namespace kvhelper {

const CipherDirection kEncryption = {"DALVORNKV4_ENCRYPT", "D4V7Encrypt", true, kEncryptFailedText,
                                     kEncryptKeysetNotDeletedText};
const CipherDirection kDecryption = {"DALVORNKV4_DECRYPT", "D4V7Decrypt", false, kDecryptFailedText,
                                     kDecryptKeysetNotDeletedText};

namespace {

bool Fail(const char* text, CipherFailure* failure) {
    failure->text = text;
    failure->error = GetLastError();
    return false;
}

// Opens the container, or creates it when it is missing.
bool AcquireContainer(const char* container, CryptProvider* provider) {
    return CryptAcquireContextA(provider->out(), container, MS_DEF_PROV, PROV_RSA_FULL,
                                CRYPT_MACHINE_KEYSET) ||
           CryptAcquireContextA(provider->out(), container, MS_DEF_PROV, PROV_RSA_FULL,
                                CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET);
}

} // namespace

bool CipherInContainer(const CipherDirection& direction, const std::string& keyMaterial,
                       std::string* bytes, CipherFailure* failure) {
    // Released last, after the key.
    CryptProvider provider;
    if (!AcquireContainer(direction.containerName, &provider))
        return Fail(kAcquireContextFailedText, failure);
    CryptKey key;
    {
        // No flags: the provider's default key length.
        CryptHash hash;
        if (!CryptCreateHash(provider.get(), CALG_MD5, 0, 0, hash.out()))
            return Fail(kCreateHashFailedText, failure);
        if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(keyMaterial.data()),
                           static_cast<DWORD>(keyMaterial.size()), 0))
            return Fail(kHashDataFailedText, failure);
        if (!CryptDeriveKey(provider.get(), CALG_RC4, hash.get(), 0, key.out()))
            return Fail(kDeriveKeyFailedText, failure);
    }

    std::array<BYTE, kMaxCipherBytes + 1> buffer{};
    DWORD length = static_cast<DWORD>(std::min(bytes->size(), kMaxCipherBytes));
    std::memcpy(buffer.data(), bytes->data(), length);
    const BOOL done = direction.encrypts
                          ? CryptEncrypt(key.get(), 0, TRUE, 0, buffer.data(), &length,
                                         static_cast<DWORD>(buffer.size()))
                          : CryptDecrypt(key.get(), 0, TRUE, 0, buffer.data(), &length);
    if (!done)
        return Fail(direction.cipherFailedText, failure);
    // RC4 keeps the length; never more than the buffer holds.
    bytes->assign(reinterpret_cast<const char*>(buffer.data()),
                  std::min<size_t>(length, buffer.size()));
    return true;
}

bool DeleteContainer(const CipherDirection& direction, DWORD* error) {
    HCRYPTPROV none = 0;
    if (CryptAcquireContextA(&none, direction.containerName, MS_DEF_PROV, PROV_RSA_FULL,
                             CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET))
        return true;
    *error = GetLastError();
    return false;
}

} // namespace kvhelper
