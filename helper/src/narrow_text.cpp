// Byte-for-byte narrowing of names and patterns.
#include "narrow_text.h"

#include <utility>

namespace kvhelper {

bool NarrowBytewise(BSTR text, std::string* out) {
    std::string narrow;
    if (text != nullptr) {
        // A BSTR always ends in a 16-bit NUL, so this stops inside it.
        for (const OLECHAR* p = text; *p != 0; ++p) {
            if (*p > 0xFF || narrow.size() == kMaxNarrowChars)
                return false;
            narrow.push_back(static_cast<char>(static_cast<unsigned char>(*p)));
        }
    }
    *out = std::move(narrow);
    return true;
}

} // namespace kvhelper
