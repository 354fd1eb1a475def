// The table of value type names.
#include "value_types.h"

#include <kvwin/ascii.h>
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

} // namespace

const char* TypeName(DWORD type) {
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type)
            return entry.name;
    }
    return nullptr;
}

bool TypeFromName(const std::string& name, DWORD* type) {
    for (const TypeEntry& entry : kTypes) {
        if (EqualsIgnoringAsciiCase(name, entry.name)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

} // namespace kvwin::tool
