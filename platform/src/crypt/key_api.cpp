// CryptDeriveKey, CryptEncrypt, CryptDecrypt and CryptDestroyKey: RC4
// session keys of the base provider, derived from an MD5 hash.
#include <string.h>

#include "crypt/crypt_errors.h"
#include "crypt/crypt_objects.h"
#include <wincrypt.h>

using namespace kvwin::crypt;

namespace {

constexpr DWORD kDeriveFlags = CRYPT_EXPORTABLE | CRYPT_CREATE_SALT | CRYPT_NO_SALT;

// Finishes the hash (once) and copies its digest.
void TakeDigest(Md5Hash& hash, uint8_t (&digest)[kMd5DigestSize]) {
    if (!hash.finished) {
        md5_digest(&hash.state, kMd5DigestSize, hash.digest);
        hash.finished = true;
    }
    std::copy(hash.digest, hash.digest + kMd5DigestSize, digest);
}

// Adds the plain text to the hash that goes along with an encryption.
DWORD HashAlong(HCRYPTHASH hHash, const BYTE* data, DWORD size) {
    std::shared_ptr<Md5Hash> hash = FindCryptHandle<Md5Hash>(hHash, HandleKind::CryptHash);
    if (!hash)
        return ERROR_INVALID_HANDLE;
    return hash->Add(data, size);
}

// Runs the key's stream over the data; Final ends the stream.
void ApplyKey(Rc4Key& key, BOOL final, BYTE* data, DWORD size) {
    std::lock_guard<std::mutex> guard(key.lock);
    key.stream.Apply(data, size);
    if (final)
        key.stream.Restart();
}

} // namespace

extern "C" BOOL WINAPI CryptDeriveKey(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTHASH hBaseData,
                                      DWORD dwFlags, HCRYPTKEY* phKey) {
    if (SeamFails("CryptDeriveKey"))
        return FALSE;
    if (!FindCryptHandle<HandleObject>(hProv, HandleKind::CryptProvider))
        return Fail(ERROR_INVALID_HANDLE);
    std::shared_ptr<Md5Hash> hash = FindCryptHandle<Md5Hash>(hBaseData, HandleKind::CryptHash);
    if (!hash)
        return Fail(ERROR_INVALID_HANDLE);
    if (Algid != CALG_RC4)
        return Fail(NTE_BAD_ALGID);
    // The upper 16 bits may name the key length: the base provider has 40
    // bits only.
    const DWORD bits = dwFlags >> 16;
    const DWORD flags = dwFlags & 0xFFFF;
    if ((bits != 0 && bits != kBaseKeyBits) || (flags & ~kDeriveFlags) != 0 ||
        ((flags & CRYPT_CREATE_SALT) && (flags & CRYPT_NO_SALT)))
        return Fail(NTE_BAD_FLAGS);
    if (phKey == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);

    uint8_t digest[kMd5DigestSize];
    {
        std::lock_guard<std::mutex> guard(hash->lock);
        TakeDigest(*hash, digest);
    }
    SaltRule salt = (flags & CRYPT_CREATE_SALT) ? SaltRule::FromDigest
                    : (flags & CRYPT_NO_SALT)   ? SaltRule::None
                                                : SaltRule::Zero;
    *phKey = AddCryptHandle(HandleKind::CryptKey,
                            std::make_shared<Rc4Key>(BaseProviderRc4Key(digest, salt)));
    explicit_bzero(digest, sizeof(digest));
    return TRUE;
}

extern "C" BOOL WINAPI CryptEncrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags,
                                    BYTE* pbData, DWORD* pdwDataLen, DWORD dwBufLen) {
    if (SeamFails("CryptEncrypt"))
        return FALSE;
    std::shared_ptr<Rc4Key> key = FindCryptHandle<Rc4Key>(hKey, HandleKind::CryptKey);
    if (!key)
        return Fail(ERROR_INVALID_HANDLE);
    if (dwFlags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (pdwDataLen == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // A stream cipher: the output is as long as the input.
    if (pbData == nullptr)
        return TRUE;
    if (dwBufLen < *pdwDataLen)
        return Fail(ERROR_MORE_DATA);
    if (hHash != 0) {
        if (DWORD err = HashAlong(hHash, pbData, *pdwDataLen))
            return Fail(err);
    }
    ApplyKey(*key, Final, pbData, *pdwDataLen);
    return TRUE;
}

extern "C" BOOL WINAPI CryptDecrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags,
                                    BYTE* pbData, DWORD* pdwDataLen) {
    if (SeamFails("CryptDecrypt"))
        return FALSE;
    std::shared_ptr<Rc4Key> key = FindCryptHandle<Rc4Key>(hKey, HandleKind::CryptKey);
    if (!key)
        return Fail(ERROR_INVALID_HANDLE);
    if (dwFlags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (pdwDataLen == nullptr || (pbData == nullptr && *pdwDataLen != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<Md5Hash> hash;
    if (hHash != 0) {
        hash = FindCryptHandle<Md5Hash>(hHash, HandleKind::CryptHash);
        if (!hash)
            return Fail(ERROR_INVALID_HANDLE);
    }
    ApplyKey(*key, Final, pbData, *pdwDataLen);
    if (hash) {
        // The plain text goes into the hash; a finished hash takes none and
        // fails the call after the data was decrypted, as on Windows.
        if (DWORD err = hash->Add(pbData, *pdwDataLen))
            return Fail(err);
    }
    return TRUE;
}

extern "C" BOOL WINAPI CryptDestroyKey(HCRYPTKEY hKey) {
    if (SeamFails("CryptDestroyKey"))
        return FALSE;
    if (!RemoveCryptHandle(hKey, HandleKind::CryptKey))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}
