// Environment variables through which tests make platform calls fail or
// shorten waits, also in other processes (a component run by kvwin script).
// They are read on every call; unset, the calls behave normally.
//
// KVWIN_CRYPT_FAIL and KVWIN_SYNC_FAIL hold a comma-separated list of call
// names, each optionally followed by "=" and the error code in hexadecimal
// (without "0x"); a listed call fails with that code (NTE_FAIL for the
// CryptoAPI, ERROR_GEN_FAILURE for the semaphores when none is given) before
// it changes anything. Names:
//   CryptAcquireContextA (every call), or only the calls that open, create
//   or delete a container: CryptAcquireContextA.open,
//   CryptAcquireContextA.NEWKEYSET, CryptAcquireContextA.DELETEKEYSET;
//   CryptReleaseContext, CryptCreateHash, CryptHashData, CryptDestroyHash,
//   CryptDeriveKey, CryptDestroyKey, CryptEncrypt, CryptDecrypt;
//   CreateSemaphoreA, OpenSemaphoreA, WaitForSingleObject (WAIT_FAILED),
//   ReleaseSemaphore, CloseHandle.
// Example: KVWIN_CRYPT_FAIL=CryptEncrypt=80090005,CryptAcquireContextA.DELETEKEYSET
//
// KVWIN_MAX_WAIT_MS: a number of milliseconds; a finite time-out of
// WaitForSingleObject longer than it is shortened to it. INFINITE stays.
#pragma once

namespace kvwin {

inline constexpr const char* kCryptFailEnv = "KVWIN_CRYPT_FAIL";
inline constexpr const char* kSyncFailEnv = "KVWIN_SYNC_FAIL";
inline constexpr const char* kMaxWaitEnv = "KVWIN_MAX_WAIT_MS";

} // namespace kvwin
