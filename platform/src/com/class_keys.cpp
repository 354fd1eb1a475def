// Class registration lookups: one open, one query and one close per value,
// through the registry functions every other caller uses.
#include "com/class_keys.h"

#include <combaseapi.h>
#include <winreg.h>

#include <vector>

namespace kvwin::com {

std::optional<std::string> ReadClassesRootDefault(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    LONG err = RegQueryValueExA(key, "", nullptr, &type, nullptr, &size);
    std::vector<char> data(size + 1, '\0');
    if (err == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
        err =
            RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    else if (err == ERROR_SUCCESS)
        err = ERROR_INVALID_DATA;
    RegCloseKey(key);
    if (err != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    std::string text(data.begin(), data.end());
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
