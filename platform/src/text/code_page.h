// Code pages: the Windows code page numbers this platform knows, and the
// conversion of their text to and from UTF-16.
//
// UTF-8 is converted here directly; every other code page goes through
// glibc's iconv, with one pair of descriptors per code page cached per
// thread (opening one costs far more than a short conversion).
#pragma once

#include <string>
#include <string_view>

#include <windef.h>

namespace kvwin::text {

struct CodePage {
    UINT number;
    const char* iconvName; // null for UTF-8
    bool doubleByte;       // lead bytes are followed by a trail byte
    char16_t undecodable;  // what an invalid byte sequence reads as
};

// The code page for a Windows number (CP_ACP, CP_OEMCP, CP_MACCP and
// CP_THREAD_ACP resolved), or null when the platform does not know it.
const CodePage* FindCodePage(UINT number);

// True when the conversions of the code page can run on this machine (its
// iconv module is installed).
bool IsAvailable(const CodePage& page);

// True when byte opens a two-byte character of a double-byte code page.
bool IsLeadByte(const CodePage& page, unsigned char byte);

// Appends the UTF-16 form of the bytes to out. Invalid input reads as the
// code page's replacement (U+FFFD for UTF-8), or, when strict, fails.
bool DecodeText(const CodePage& page, std::string_view bytes, bool strict, std::u16string* out);

// Appends the code page's form of the units to out. A character the code
// page lacks (or a lone surrogate) becomes defaultChar (the code page's "?"
// when null) and sets *usedDefault; for UTF-8 a lone surrogate becomes
// U+FFFD, or, when strict, fails.
bool EncodeText(const CodePage& page, std::u16string_view units, const char* defaultChar,
                bool strict, std::string* out, bool* usedDefault);

} // namespace kvwin::text
