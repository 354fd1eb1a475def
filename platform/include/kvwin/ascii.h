// ASCII letters and hex digits, independent of the C locale: the registry's
// rule for comparing names (only A-Z fold), and the hex digits of data and
// escapes. Bytes outside ASCII are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace kvwin {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with A-Z in lower case.
inline std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = AsciiLower(c);
    return folded;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// 0-15 for a hex digit of either case, -1 for anything else.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digit of a value 0-15.
constexpr char HexDigitLower(unsigned value) {
    return "0123456789abcdef"[value & 0xf];
}
constexpr char HexDigitUpper(unsigned value) {
    return "0123456789ABCDEF"[value & 0xf];
}

} // namespace kvwin
