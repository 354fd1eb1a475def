// URL decoding of form values: "+" is a blank, "%" and up to two characters
// after it are one byte read the way the C library's "%x" conversion reads
// them, and an encoded CR LF pair becomes a single line feed.
#include <cstddef>
#include <optional>

#include "request/cgi_request.h"
#include <kvwin/ascii.h>

namespace dbadmin {
namespace {

bool IsScanBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The byte that "%x" reads from the (at most two) characters after a "%":
// blanks skipped, an optional sign, hex digits, low 8 bits kept. A window
// with no number in it gives 0.
unsigned char EscapeByte(const char* chars, size_t count) {
    size_t i = 0;
    while (i < count && IsScanBlank(chars[i]))
        ++i;
    bool negative = false;
    if (i < count && (chars[i] == '+' || chars[i] == '-'))
        negative = chars[i++] == '-';
    unsigned value = 0;
    for (; i < count && kvwin::HexDigitValue(chars[i]) >= 0; ++i)
        value = value * 16 + static_cast<unsigned>(kvwin::HexDigitValue(chars[i]));
    if (negative)
        value = 0u - value;
    return static_cast<unsigned char>(value & 0xFF);
}

struct Escape {
    unsigned char byte;
    size_t length; // characters used, the "%" included
};

// The escape that starts at text[pos] (a "%"), cut short by the end.
Escape DecodeEscape(const std::string& text, size_t pos) {
    const size_t available = text.size() - pos - 1;
    const size_t count = available < 2 ? available : 2;
    return {EscapeByte(text.data() + pos + 1, count), 1 + count};
}

} // namespace

void CgiRequest::UrlDecode(std::string& text) {
    size_t out = 0;
    size_t in = 0;
    while (in < text.size()) {
        const char c = text[in];
        if (c == '+') {
            text[out++] = ' ';
            ++in;
            continue;
        }
        if (c != '%') {
            text[out++] = c;
            ++in;
            continue;
        }
        const Escape escape = DecodeEscape(text, in);
        in += escape.length;
        if (escape.byte == 0)
            break; // a zero byte ends the value
        if (escape.byte == '\r' && in < text.size() && text[in] == '%') {
            const Escape next = DecodeEscape(text, in);
            if (next.byte == '\n') {
                text[out++] = '\n';
                in += next.length;
                continue;
            }
        }
        text[out++] = static_cast<char>(escape.byte);
    }
    text.resize(out);
}

} // namespace dbadmin
