// Byte-for-byte widening and narrowing of text.
#include "common/narrow_text.h"

namespace kvops {

std::u16string Widen(const char* text) {
    std::u16string out;
    if (text == nullptr)
        return out;
    for (const char* p = text; *p != '\0'; ++p)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string Widen(const char* text, size_t limit) {
    std::u16string out;
    if (text == nullptr)
        return out;
    for (size_t i = 0; i < limit && text[i] != '\0'; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    return out;
}

void NarrowInto(const std::u16string& text, char* out) {
    for (char16_t unit : text)
        *out++ = unit < 256 ? static_cast<char>(static_cast<unsigned char>(unit)) : kUnnarrowable;
    *out = '\0';
}

} // namespace kvops
