// 16-bit text: char16_t strings, the text of COM (OLECHAR, BSTR) and of the
// wide Windows calls. wchar_t is 32 bits on this machine and never stands for
// it; write literals as u"..." (OLESTR in <wtypesbase.h>). A null pointer
// reads as the empty text throughout, as a null BSTR does.
#pragma once

#include <cstddef>
#include <string>

namespace kvwin {

// Units before the first NUL.
inline size_t WideLength(const char16_t* text) {
    return text == nullptr ? 0 : std::char_traits<char16_t>::length(text);
}

// Units before the first NUL, looking at no more than `limit` of them.
inline size_t WideLength(const char16_t* text, size_t limit) {
    if (text == nullptr)
        return 0;
    size_t n = 0;
    while (n < limit && text[n] != u'\0')
        ++n;
    return n;
}

// <0, 0 or >0 as `a` sorts before, with or after `b`, unit by unit as
// unsigned 16-bit numbers (the order of wcscmp on Windows).
inline int WideCompare(const char16_t* a, const char16_t* b) {
    const std::u16string_view left(a == nullptr ? u"" : a);
    const std::u16string_view right(b == nullptr ? u"" : b);
    return left.compare(right);
}

// A copy of the text up to its first NUL.
inline std::u16string WideString(const char16_t* text) {
    return std::u16string(text == nullptr ? u"" : text);
}

// A copy of exactly `length` units, NULs included.
inline std::u16string WideString(const char16_t* text, size_t length) {
    return text == nullptr ? std::u16string() : std::u16string(text, length);
}

} // namespace kvwin
