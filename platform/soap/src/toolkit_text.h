// Text between the toolkit's callers (16-bit automation strings) and the
// wire (UTF-8), and the error records every failing toolkit call leaves.
#pragma once

#include <oleauto.h>

#include <string>
#include <string_view>

namespace kvwin::soap {

// UTF-8 of 16-bit text; an unpaired surrogate becomes U+FFFD.
std::string Utf8Of(std::u16string_view text);
// 16-bit text of UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
std::u16string Utf16Of(std::string_view text);

inline std::u16string_view ViewOf(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Installs an error record (source "SoapToolkit") for interface iid with
// description, and returns hr, so that a failing call reads
//   return Fail(IID_ISoapConnector, E_INVALIDARG, "...");
HRESULT Fail(REFIID iid, HRESULT hr, std::string_view description);

// Clears the thread's error record: a call that succeeds leaves none.
void ClearError();

// A new automation string, or null when memory is out.
BSTR NewBstr(std::u16string_view text);

} // namespace kvwin::soap
