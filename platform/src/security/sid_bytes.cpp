// Checking, printing and parsing SIDs.
#include "security/sid_bytes.h"

#include <charconv>
#include <cstring>

namespace kvwin::security {

namespace {

constexpr size_t kSidHeader = 8;

uint64_t Authority(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 2; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// A number of the text (decimal, or hexadecimal after 0x) that fits `max`.
bool ParseNumber(std::string_view part, uint64_t max, uint64_t* out) {
    int base = 10;
    if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        base = 16;
    }
    if (part.empty())
        return false;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
    if (ec != std::errc() || end != part.data() + part.size() || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

size_t ValidSidLength(const void* sid, size_t available) {
    if (sid == nullptr || available < kSidHeader)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(sid);
    if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES)
        return 0;
    size_t length = kSidHeader + 4u * bytes[1];
    return length <= available ? length : 0;
}

size_t SidLength(const void* sid) {
    return ValidSidLength(sid, SECURITY_MAX_SID_SIZE);
}

std::string SidToText(const void* sid) {
    const auto* bytes = static_cast<const uint8_t*>(sid);
    std::string text = "S-" + std::to_string(bytes[0]) + "-" + std::to_string(Authority(bytes));
    for (int i = 0; i < bytes[1]; ++i) {
        uint32_t sub = 0;
        std::memcpy(&sub, bytes + kSidHeader + 4 * i, 4);
        text += "-" + std::to_string(sub);
    }
    return text;
}

std::optional<std::vector<uint8_t>> SidFromText(std::string_view text) {
    if (text.size() < 2 || (text[0] != 'S' && text[0] != 's') || text[1] != '-')
        return std::nullopt;
    std::vector<std::string_view> parts;
    size_t start = 2;
    while (true) {
        size_t dash = text.find('-', start);
        parts.push_back(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    uint64_t revision = 0, authority = 0;
    if (parts.size() < 2 || parts.size() > 2 + SID_MAX_SUB_AUTHORITIES ||
        !ParseNumber(parts[0], 255, &revision) || revision != SID_REVISION ||
        !ParseNumber(parts[1], 0xFFFFFFFFFFFFull, &authority))
        return std::nullopt;
    std::vector<uint8_t> bytes(kSidHeader + 4 * (parts.size() - 2));
    bytes[0] = SID_REVISION;
    bytes[1] = static_cast<uint8_t>(parts.size() - 2);
    for (int i = 7; i >= 2; --i, authority >>= 8)
        bytes[i] = static_cast<uint8_t>(authority & 0xff);
    for (size_t i = 2; i < parts.size(); ++i) {
        uint64_t sub = 0;
        if (!ParseNumber(parts[i], 0xFFFFFFFFull, &sub))
            return std::nullopt;
        auto value = static_cast<uint32_t>(sub);
        std::memcpy(bytes.data() + kSidHeader + 4 * (i - 2), &value, 4);
    }
    return bytes;
}

} // namespace kvwin::security
