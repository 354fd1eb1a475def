// The error descriptions of the encryption methods. "%x" stands for the
// failing step's error code in lower-case hexadecimal.
#pragma once

namespace kvhelper {

inline constexpr const char* kClaimTimedOutText =
    "Error during KVClaimSemaphore.Time out interval has elapased.";
inline constexpr const char* kClaimFailedText = "Error %x during KVClaimSemaphore";
inline constexpr const char* kAcquireContextFailedText = "Error %x during CryptAcquireContext";
inline constexpr const char* kCreateHashFailedText = "Error %x during CryptCreateHash";
inline constexpr const char* kHashDataFailedText = "Error %x during CryptHashData";
inline constexpr const char* kDeriveKeyFailedText = "Error %x during CryptDeriveKey";
inline constexpr const char* kEncryptFailedText = "Error %x during CryptEncrypt";
inline constexpr const char* kDecryptFailedText = "Error %x during CryptDecrypt";
inline constexpr const char* kEncryptKeysetNotDeletedText =
    "Error %x during DELETE KEYSET OF KVENCRYPT CryptAcquireContext";
inline constexpr const char* kDecryptKeysetNotDeletedText =
    "Error %x during DELETE KEYSET OF KVDECRYPT CryptAcquireContext";
inline constexpr const char* kReleaseFailedText = "Error %x during KVReleaseSemaphore";

// Texts are handled in buffers of 256 bytes: longer ones are refused before
// anything is claimed.
inline constexpr const char* kPlainTextTooLongText =
    "Error during KVEncrypt. The plain text holds more than 255 bytes.";
inline constexpr const char* kEncryptedTextTooLongText =
    "Error during KVDecrypt. The encrypted text holds more than 510 digits.";

} // namespace kvhelper
