// Reading the test seams from the environment on every call, so that a test
// can switch them on and off between calls.
#include "seam/failure_seam.h"

#include <cstdlib>
#include <optional>

#include <errhandlingapi.h>
#include <kvwin/ascii.h>
#include <kvwin/test_seams.h>
#include <synchapi.h>

namespace kvwin {

namespace {

// A hexadecimal code of at most 8 digits; nullopt for anything else.
std::optional<DWORD> ParseHexCode(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    DWORD value = 0;
    for (char c : text) {
        int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<DWORD>(digit);
    }
    return value;
}

} // namespace

namespace {

// The code the call `name` must fail with, when the list in `env` names it.
std::optional<DWORD> SeamFailure(const char* env, std::string_view name, DWORD fallback) {
    const char* value = std::getenv(env);
    if (value == nullptr)
        return std::nullopt;
    std::string_view list(value);
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        size_t equals = item.find('=');
        if (item.substr(0, equals) != name)
            continue;
        if (equals == std::string_view::npos)
            return fallback;
        return ParseHexCode(item.substr(equals + 1)).value_or(fallback);
    }
    return std::nullopt;
}

} // namespace

bool SeamFails(const char* env, std::string_view name, DWORD fallback) {
    std::optional<DWORD> code = SeamFailure(env, name, fallback);
    if (!code)
        return false;
    SetLastError(*code);
    return true;
}

DWORD SeamWaitTimeout(DWORD timeout) {
    const char* value = std::getenv(kMaxWaitEnv);
    if (value == nullptr || *value == '\0' || timeout == INFINITE)
        return timeout;
    char* end = nullptr;
    unsigned long limit = std::strtoul(value, &end, 10);
    if (*end != '\0' || limit >= timeout)
        return timeout;
    return static_cast<DWORD>(limit);
}

} // namespace kvwin
