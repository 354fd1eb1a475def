// CryptoAPI: the part of the base RSA provider that the system uses. Key
// containers of the machine, MD5 hashing, RC4 session keys derived from a
// hash, and RC4 encryption in place.
//
// Failures return FALSE and set the last error to the provider's code
// (NTE_* values as DWORDs, ERROR_INVALID_HANDLE for a handle that is not an
// open one of the right kind, ERROR_INVALID_PARAMETER for a missing pointer).
#pragma once

#include "windef.h"

typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTKEY;
typedef ULONG_PTR HCRYPTHASH;
typedef unsigned int ALG_ID;

// Algorithm identifiers: class, type and sub-identifier.
#define ALG_CLASS_DATA_ENCRYPT (3 << 13)
#define ALG_CLASS_HASH (4 << 13)
#define ALG_TYPE_ANY 0
#define ALG_TYPE_STREAM (4 << 9)
#define ALG_SID_MD5 3
#define ALG_SID_RC4 1
#define CALG_MD5 (ALG_CLASS_HASH | ALG_TYPE_ANY | ALG_SID_MD5)
#define CALG_RC4 (ALG_CLASS_DATA_ENCRYPT | ALG_TYPE_STREAM | ALG_SID_RC4)

#define PROV_RSA_FULL 1
#define MS_DEF_PROV_A "Microsoft Base Cryptographic Provider v1.0"
#define MS_DEF_PROV MS_DEF_PROV_A

// CryptAcquireContextA flags.
#define CRYPT_VERIFYCONTEXT 0xF0000000
#define CRYPT_NEWKEYSET 0x00000008
#define CRYPT_DELETEKEYSET 0x00000010
#define CRYPT_MACHINE_KEYSET 0x00000020
#define CRYPT_SILENT 0x00000040

// CryptDeriveKey flags; the upper 16 bits may give the key length in bits.
#define CRYPT_EXPORTABLE 0x00000001
#define CRYPT_CREATE_SALT 0x00000004
#define CRYPT_NO_SALT 0x00000010

extern "C" {
// Opens (or with CRYPT_NEWKEYSET creates, with CRYPT_DELETEKEYSET deletes)
// the key container szContainer of the machine (CRYPT_MACHINE_KEYSET) or of
// the user; a null or empty name is the user's default container.
// CRYPT_VERIFYCONTEXT gives a context without a container.
BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* phProv, LPCSTR szContainer, LPCSTR szProvider,
                                 DWORD dwProvType, DWORD dwFlags);
BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);

BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags,
                            HCRYPTHASH* phHash);
BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags);
BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash);

// An RC4 session key from the hash's digest. The base provider's keys are
// 40 bits: the first 5 digest bytes, then 11 bytes of salt (zeros; the rest
// of the digest with CRYPT_CREATE_SALT; none with CRYPT_NO_SALT). Deriving
// finishes the hash.
BOOL WINAPI CryptDeriveKey(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTHASH hBaseData, DWORD dwFlags,
                           HCRYPTKEY* phKey);
BOOL WINAPI CryptDestroyKey(HCRYPTKEY hKey);

// RC4 in place: *pdwDataLen bytes of pbData; the output is as long as the
// input. Final ends the stream, so the next call starts the key afresh.
// CryptEncrypt fails with ERROR_MORE_DATA when dwBufLen is below the output
// length, which it then stores in *pdwDataLen; a null pbData only asks for
// that length.
BOOL WINAPI CryptEncrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData,
                         DWORD* pdwDataLen, DWORD dwBufLen);
BOOL WINAPI CryptDecrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData,
                         DWORD* pdwDataLen);
}

#define CryptAcquireContext CryptAcquireContextA
