// Class registration lookups: one open, one query and one close per value,
// through the registry functions every other caller uses.
#include "com/class_keys.h"

#include <combaseapi.h>
#include <winreg.h>

#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>

namespace kvwin::com {

std::optional<std::string> ReadClassesRootDefault(const std::string& path) {
    RegKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.out()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    std::string text;
    if (ReadRegValue(key.get(), "", &type, &text) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::optional<std::string> NarrowAscii(LPCOLESTR text) {
    std::string narrow;
    for (; *text; ++text) {
        if (*text > 0x7F)
            return std::nullopt;
        narrow += static_cast<char>(*text);
    }
    return narrow;
}

LPOLESTR WidenToTaskMem(std::string_view text) {
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy)
        return nullptr;
    for (size_t i = 0; i < text.size(); ++i)
        copy[i] = static_cast<unsigned char>(text[i]);
    copy[text.size()] = 0;
    return copy;
}

} // namespace kvwin::com
