// The table of value type names.
#include "value_types.h"

#include <cstring>

#include <winreg.h>

namespace kvwin::tool {

namespace {

struct TypeEntry {
    DWORD type;
    const char* name;
};

constexpr TypeEntry kTypes[] = {
    {REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},         {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},           {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

const char* TypeName(DWORD type) {
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type)
            return entry.name;
    }
    return nullptr;
}

bool TypeFromName(const std::string& name, DWORD* type) {
    for (const TypeEntry& entry : kTypes) {
        if (EqualsIgnoringCase(name, entry.name)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

} // namespace kvwin::tool
