// CryptCreateHash, CryptHashData and CryptDestroyHash: MD5 hash objects.
#include "crypt/crypt_errors.h"
#include "crypt/crypt_objects.h"
#include <wincrypt.h>

using namespace kvwin::crypt;

extern "C" BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey,
                                       DWORD dwFlags, HCRYPTHASH* phHash) {
    if (SeamFails("CryptCreateHash"))
        return FALSE;
    if (!FindCryptHandle<HandleObject>(hProv, HandleKind::CryptProvider))
        return Fail(ERROR_INVALID_HANDLE);
    if (Algid != CALG_MD5)
        return Fail(NTE_BAD_ALGID);
    // MD5 is no keyed hash.
    if (hKey != 0)
        return Fail(NTE_BAD_KEY);
    if (dwFlags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (phHash == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *phHash = AddCryptHandle(HandleKind::CryptHash, std::make_shared<Md5Hash>());
    return TRUE;
}

extern "C" BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen,
                                     DWORD dwFlags) {
    if (SeamFails("CryptHashData"))
        return FALSE;
    std::shared_ptr<Md5Hash> hash = FindCryptHandle<Md5Hash>(hHash, HandleKind::CryptHash);
    if (!hash)
        return Fail(ERROR_INVALID_HANDLE);
    if (dwFlags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (pbData == nullptr && dwDataLen != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (DWORD err = hash->Add(pbData, dwDataLen))
        return Fail(err);
    return TRUE;
}

extern "C" BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash) {
    if (SeamFails("CryptDestroyHash"))
        return FALSE;
    if (!RemoveCryptHandle(hHash, HandleKind::CryptHash))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}
