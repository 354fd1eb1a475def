// The encryption methods. A call holds its direction's semaphore from
// before it opens the key container until it has deleted it, so no two
// calls of one direction ever share a container. Failures before the result
// leave it unset; a container that cannot be deleted, or a semaphore that
// cannot be released, fails the call after the result was handed over.
#include "encryption_methods.h"

#include <cstdio>
#include <string>

#include <oleauto.h>

#include "ansi_text.h"
#include "bstr_result.h"
#include "crypt_error_texts.h"
#include "error_report.h"
#include "hex_text.h"
#include "named_semaphore.h"
#include "text_cipher.h"

namespace kvhelper {

namespace {

std::u16string WidenAscii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// `text` with its "%x" replaced by `code` in lower-case hexadecimal.
std::u16string ErrorText(const char* text, DWORD code) {
    std::string description = text;
    const size_t mark = description.find("%x");
    if (mark != std::string::npos) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%x", static_cast<unsigned>(code));
        description.replace(mark, 2, digits);
    }
    return WidenAscii(description);
}

// The key material: the key's code in the ANSI code page.
HRESULT KeyMaterial(IHelper* self, BSTR key, std::string* material) {
    BSTR code = nullptr;
    HRESULT status = self->get_KVEncodeString(key, &code);
    if (FAILED(status))
        return status;
    *material = ToAnsi(code);
    SysFreeString(code);
    return S_OK;
}

std::u16string EncryptedText(const std::string& cipher) {
    return FromAnsi(BytesToHex(cipher));
}

// The decrypted bytes up to the first NUL.
std::u16string PlainText(const std::string& plain) {
    return FromAnsi(plain);
}

HRESULT RunCipherCall(const CipherDirection& direction, const std::string& keyMaterial,
                      std::string bytes, std::u16string (*resultText)(const std::string&),
                      BSTR* result) {
    NamedSemaphore semaphore(direction.semaphoreName);
    DWORD error = 0;
    bool timedOut = false;
    if (!semaphore.KVClaimSemaphore(kClaimTimeoutMs, &error, &timedOut))
        return ReportClassError(timedOut ? WidenAscii(kClaimTimedOutText)
                                         : ErrorText(kClaimFailedText, error));

    CipherFailure failure;
    if (!CipherInContainer(direction, keyMaterial, &bytes, &failure)) {
        const HRESULT status = ReportClassError(ErrorText(failure.text, failure.error));
        semaphore.KVReleaseSemaphore(&error);
        return status;
    }

    HRESULT status = ReturnText(resultText(bytes), result);
    // The container goes and the semaphore is given back whatever happened
    // above; the first failure is the one reported.
    if (!DeleteContainer(direction, &error) && status == S_OK)
        status = ReportClassError(ErrorText(direction.keysetNotDeletedText, error));
    if (!semaphore.KVReleaseSemaphore(&error) && status == S_OK)
        status = ReportClassError(ErrorText(kReleaseFailedText, error));
    return status;
}

} // namespace

HRESULT EncryptMethod(IHelper* self, BSTR bstrPlainText, BSTR bstrEncryptionKey,
                      BSTR* bstrEncryptedText) {
    if (bstrEncryptedText == nullptr)
        return E_POINTER;
    std::string plain = ToAnsi(bstrPlainText);
    if (plain.size() > kMaxCipherBytes)
        return ReportClassError(WidenAscii(kPlainTextTooLongText));
    std::string keyMaterial;
    HRESULT status = KeyMaterial(self, bstrEncryptionKey, &keyMaterial);
    if (FAILED(status))
        return status;
    return RunCipherCall(kEncryption, keyMaterial, std::move(plain), EncryptedText,
                         bstrEncryptedText);
}

HRESULT DecryptMethod(IHelper* self, BSTR bstrEncryptedText, BSTR bstrEncryptionKey,
                      BSTR* bstrPlainText) {
    if (bstrPlainText == nullptr)
        return E_POINTER;
    std::string cipher = HexToBytes(ToAnsi(bstrEncryptedText));
    if (cipher.size() > kMaxCipherBytes)
        return ReportClassError(WidenAscii(kEncryptedTextTooLongText));
    std::string keyMaterial;
    HRESULT status = KeyMaterial(self, bstrEncryptionKey, &keyMaterial);
    if (FAILED(status))
        return status;
    return RunCipherCall(kDecryption, keyMaterial, std::move(cipher), PlainText, bstrPlainText);
}

} // namespace kvhelper
