// See utf8_text.h.
#include "utf8_text.h"

#include <climits>

#include <stringapiset.h>
#include <winnls.h>

namespace kvwin {

std::u16string Utf8ToUtf16(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX)
        return std::u16string();
    int size = static_cast<int>(text.size());
    int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (needed <= 0)
        return std::u16string();
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    if (text.empty() || text.size() > INT_MAX / 3)
        return std::string();
    int size = static_cast<int>(text.size());
    int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(needed), '\0');
    int written =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
    narrow.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return narrow;
}

} // namespace kvwin
