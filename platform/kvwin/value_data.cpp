// Encoding and showing value data for the command line.
#include "value_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <kvwin/ascii.h>
#include <winreg.h>

namespace kvwin::tool {

namespace {

bool ParseNumber(const std::string& text, uint64_t limit, uint64_t* out) {
    if (text.empty())
        return false;
    int base = 10;
    size_t pos = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        pos = 2;
    }
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0 || digit >= base ||
            value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    *out = value;
    return true;
}

void AppendLittleEndian(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool DecodeHex(const std::string& text, std::string* bytes) {
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigitValue(text[i]);
        int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(HexDigitUpper(c >> 4));
        out.push_back(HexDigitUpper(c));
    }
    return out;
}

uint64_t LittleEndian(const std::string& bytes) {
    uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

bool EncodeValueData(DWORD type, const std::string& text, const std::string& separator,
                     std::string* bytes, std::string* error) {
    bytes->clear();
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        *bytes = text;
        bytes->push_back('\0');
        return true;
    case REG_MULTI_SZ: {
        size_t start = 0;
        while (!text.empty()) {
            size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
            std::string item = text.substr(start, end == std::string::npos ? end : end - start);
            if (item.empty()) {
                *error = "REG_MULTI_SZ data cannot hold an empty string";
                return false;
            }
            bytes->append(item);
            bytes->push_back('\0');
            if (end == std::string::npos)
                break;
            start = end + separator.size();
        }
        bytes->push_back('\0');
        return true;
    }
    case REG_DWORD:
    case REG_QWORD: {
        bool dword = type == REG_DWORD;
        uint64_t value = 0;
        if (!text.empty() && !ParseNumber(text, dword ? 0xffffffffull : UINT64_MAX, &value)) {
            *error = std::string("data for ") + (dword ? "REG_DWORD" : "REG_QWORD") +
                     " must be a decimal or 0x-prefixed hex number that fits";
            return false;
        }
        AppendLittleEndian(bytes, value, dword ? 4 : 8);
        return true;
    }
    default:
        if (!DecodeHex(text, bytes)) {
            *error = "binary data must be pairs of hex digits";
            return false;
        }
        return true;
    }
}

std::string DescribeValueData(DWORD type, const std::string& bytes) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return std::string(bytes.c_str(), strnlen(bytes.data(), bytes.size()));
    case REG_MULTI_SZ: {
        std::string out;
        size_t start = 0;
        while (start < bytes.size() && bytes[start] != '\0') {
            size_t end = bytes.find('\0', start);
            if (end == std::string::npos)
                end = bytes.size();
            if (!out.empty())
                out += "\\0";
            out += bytes.substr(start, end - start);
            start = end + 1;
        }
        return out;
    }
    case REG_DWORD:
    case REG_QWORD: {
        size_t width = type == REG_DWORD ? 4 : 8;
        if (bytes.size() != width)
            return Hex(bytes);
        char text[24];
        std::snprintf(text, sizeof(text), "0x%llx",
                      static_cast<unsigned long long>(LittleEndian(bytes)));
        return text;
    }
    default:
        return Hex(bytes);
    }
}

} // namespace kvwin::tool
