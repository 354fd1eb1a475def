// Conversions between the interpreter's values and text as VBScript makes
// them: CStr, CInt, CLng, CBool, CDate and the UTF-8 of the script and its
// output. They take values that are no objects (the interpreter fetches an
// object's default value first) and throw ScriptFailure with VBScript's
// error, naming `culprit`.
#pragma once

#include <string>
#include <string_view>

#include "script_error.h"
#include "utf8_text.h"
#include "variant.h"

namespace kvwin::script {

Variant StringValue(std::u16string_view text);
Variant IntegerValue(SHORT value);
Variant LongValue(LONG value);
Variant DoubleValue(double value);
Variant BooleanValue(bool value);
Variant DateValue(DATE value);
Variant NullValue();
Variant NothingValue();
// A copy of the value, every reference followed to what it points at.
Variant CopyValue(const VARIANT& value);

// CStr. Null is an error here; Echo and & treat it themselves.
std::u16string TextOf(const VARIANT& value, const char* culprit);
// CInt and CLng: banker's rounding, Overflow beyond the type's range.
SHORT IntegerOf(const VARIANT& value, const char* culprit);
LONG LongOf(const VARIANT& value, const char* culprit);
double DoubleOf(const VARIANT& value, const char* culprit);
bool BooleanOf(const VARIANT& value, const char* culprit);
DATE DateOf(const VARIANT& value, const char* culprit);

// "yyyy-mm-dd hh:mm:ss"; only the date when the time is midnight, only the
// time on day 0 (30 December 1899).
std::u16string FormatDate(DATE date);
// "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss]" or "hh:mm[:ss]"; false for anything else.
bool ParseDate(std::u16string_view text, DATE* date);

// TypeName: "Integer", "Long", "String", "Byte()", ...
std::string TypeNameOf(const VARIANT& value);

} // namespace kvwin::script
