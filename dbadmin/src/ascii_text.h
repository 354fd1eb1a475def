// ASCII text helpers of dbadmin: comparisons that ignore the case of the
// letters A to Z only, as keywords, type texts, column and DBMS names are
// compared. Bytes above 127 compare as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace dbadmin {

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowerCopy(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// word must be in lower case.
inline bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    return AsciiLowerCopy(text).find(word) != std::string::npos;
}

} // namespace dbadmin
