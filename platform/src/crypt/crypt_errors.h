// Failing a CryptoAPI call: the last error set to a code (an NTE_* HRESULT
// is stored as its DWORD bits, as Windows does) and FALSE returned; and the
// test seam of kvwin/test_seams.h for the CryptoAPI calls.
#pragma once

#include <string_view>

#include <errhandlingapi.h>

namespace kvwin::crypt {

inline BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

inline BOOL Fail(HRESULT code) {
    return Fail(static_cast<DWORD>(code));
}

// True (with the last error set) when the seam makes `call` fail.
bool SeamFails(std::string_view call);

} // namespace kvwin::crypt
