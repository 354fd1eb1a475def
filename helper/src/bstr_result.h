// Handing a text back to a caller as a new automation string.
#pragma once

#include <string>

#include <oleauto.h>

namespace kvhelper {

// A copy of `text` into *out; E_OUTOFMEMORY, with *out left as it was, when
// the copy cannot be made.
HRESULT ReturnText(const std::u16string& text, BSTR* out);

} // namespace kvhelper
