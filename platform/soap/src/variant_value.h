// Values of properties set by name: a VARIANT coerced to the type the
// property holds, and property names compared ignoring ASCII case.
#pragma once

#include <oleauto.h>

#include <string>
#include <string_view>

namespace kvwin::soap {

// The value as text; false when it does not convert.
bool TextOf(const VARIANT& value, std::u16string& text);
// The value as a 32-bit integer; false when it does not convert.
bool IntegerOf(const VARIANT& value, LONG& number);

bool SameName(std::u16string_view a, std::u16string_view b);

// *out as a string VARIANT; E_OUTOFMEMORY when it cannot be made.
HRESULT PutText(VARIANT* out, std::u16string_view text);

} // namespace kvwin::soap
