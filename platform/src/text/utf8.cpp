// UTF-8 conversion, written out rather than run through iconv so that
// invalid input is replaced exactly where Windows replaces it.
#include "text/utf8.h"

#include <cstdint>

namespace kvwin::text {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

void AppendCodePoint(uint32_t cp, std::u16string* out) {
    if (cp < 0x10000) {
        out->push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

bool DecodeUtf8(std::string_view bytes, bool strict, std::u16string* out) {
    out->reserve(out->size() + bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out->push_back(b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out
        // overlong forms, surrogates and values past U+10FFFF).
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        size_t taken = 1;
        bool valid = length != 0;
        for (int k = 1; valid && k < length; ++k) {
            if (i + k >= n) {
                valid = false;
                break;
            }
            unsigned char c = p[i + k];
            bool inRange = k == 1 ? (c >= low && c <= high) : IsContinuation(c);
            if (!inRange) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            ++taken;
        }
        if (!valid) {
            if (strict)
                return false;
            out->push_back(kReplacement);
            i += taken;
            continue;
        }
        AppendCodePoint(cp, out);
        i += taken;
    }
    return true;
}

bool EncodeUtf8(std::u16string_view units, bool strict, std::string* out) {
    out->reserve(out->size() + units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            bool pair = cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                        units[i + 1] <= 0xDFFF;
            if (!pair) {
                if (strict)
                    return false;
                cp = kReplacement;
            } else {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
        }
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

} // namespace kvwin::text
