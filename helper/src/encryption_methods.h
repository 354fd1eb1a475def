// KVEncrypt and KVDecrypt as COM methods: the text converted to the ANSI
// code page, the key passed through the object's string code, the call
// serialised by the direction's machine-wide semaphore, and failures
// reported as class errors.
#pragma once

#include <oaidl.h>

#include "ihelper.h"

namespace kvhelper {

// How long a call waits for its direction's semaphore.
inline constexpr DWORD kClaimTimeoutMs = 60000;

// `self` gives the key's code through its KVEncodeString.
HRESULT EncryptMethod(IHelper* self, BSTR bstrPlainText, BSTR bstrEncryptionKey,
                      BSTR* bstrEncryptedText);
HRESULT DecryptMethod(IHelper* self, BSTR bstrEncryptedText, BSTR bstrEncryptionKey,
                      BSTR* bstrPlainText);

} // namespace kvhelper
