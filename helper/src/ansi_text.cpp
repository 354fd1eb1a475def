// ANSI code-page conversions through the platform's code-page functions.
#include "ansi_text.h"

#include <stringapiset.h>

namespace kvhelper {

std::string ToAnsi(BSTR text) {
    if (text == nullptr || *text == 0)
        return "";
    int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return "";
    std::string narrow(static_cast<size_t>(needed), '\0');
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), needed, nullptr, nullptr);
    // The count includes the terminator.
    narrow.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
    return narrow;
}

std::u16string FromAnsi(const std::string& text) {
    if (text.empty())
        return u"";
    int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (needed <= 0)
        return u"";
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    int written = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), needed);
    wide.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
    return wide;
}

} // namespace kvhelper
