// Whether a text holds a word, the case of the letters A to Z ignored, as
// driver messages and DBMS names are searched. Bytes above 127 compare as
// they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

#include <kvwin/ascii.h>

namespace dbadmin {

// word must be in lower case.
inline bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    return kvwin::FoldAscii(text).find(word) != std::string::npos;
}

} // namespace dbadmin
