// Conversion between 16-bit text and the machine's ANSI code page.
#pragma once

#include <string>

#include <wtypes.h>

namespace kvhelper {

// `text` up to its first NUL in the ANSI code page; characters the code page
// lacks become its default character. A null BSTR reads as "".
std::string ToAnsi(BSTR text);

// ANSI text widened to 16-bit text, up to its first NUL.
std::u16string FromAnsi(const std::string& text);

} // namespace kvhelper
