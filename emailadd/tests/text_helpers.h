// Test support: 16-bit texts written and compared as narrow literals. Bytes
// widen one to one; characters above 127 print as \uXXXX so that a failing
// comparison shows them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kvemailadd::test {

inline std::u16string W(std::string_view text) {
    std::u16string wide;
    for (unsigned char c : text)
        wide.push_back(c);
    return wide;
}

inline std::string Shown(std::u16string_view text) {
    std::string shown;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown.push_back(static_cast<char>(c));
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(c));
        shown.append(escape);
    }
    return shown;
}

} // namespace kvemailadd::test
