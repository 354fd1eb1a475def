// Decoding through the platform's MultiByteToWideChar.
#include "code_page_text.h"

#include <climits>

#include <stringapiset.h>

namespace kvhelper {

std::u16string DecodeBytes(Bytes bytes, UINT codePage) {
    // Bodies are at most INT_MAX bytes long (the caller's count is an INT).
    if (bytes.empty() || bytes.size() > INT_MAX)
        return u"";
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int needed = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (needed <= 0)
        return u"";
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    int written = MultiByteToWideChar(codePage, 0, text, length, wide.data(), needed);
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

} // namespace kvhelper
