// The string code: a ten-character code of a text, the same for texts that
// differ only in letter case. The encryption methods pass their key through
// it before hashing.
#pragma once

#include <string>

#include <oaidl.h>

namespace kvhelper {

inline constexpr size_t kStringCodeLength = 10;

// The code of `text` up to its first NUL; "" for a null or empty text.
std::u16string EncodeString(BSTR text);

// KVEncodeString: the code as an automation string; S_OK.
HRESULT EncodeStringMethod(BSTR strString, BSTR* pVal);

} // namespace kvhelper
