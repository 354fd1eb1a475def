// Hexadecimal text to bytes and back.
#include "hex_text.h"

#include <kvwin/ascii.h>

namespace kvhelper {

namespace {

int DigitValue(char digit) {
    const int code = static_cast<signed char>(digit);
    if (code >= 'a' && code <= 'f')
        return code - 'a' + 10;
    return code - '0';
}

} // namespace

BYTE HexPairToByte(char first, char second) {
    return static_cast<BYTE>((16 * DigitValue(first) + DigitValue(second)) & 0xFF);
}

std::string BytesToHex(const std::string& bytes) {
    std::string digits;
    digits.reserve(2 * bytes.size());
    for (char byte : bytes) {
        const unsigned value = static_cast<unsigned char>(byte);
        digits.push_back(kvwin::HexDigitLower(value >> 4));
        digits.push_back(kvwin::HexDigitLower(value));
    }
    return digits;
}

std::string HexToBytes(const std::string& digits) {
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<char>(HexPairToByte(digits[i], digits[i + 1])));
    return bytes;
}

} // namespace kvhelper
