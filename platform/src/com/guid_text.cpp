// GUID text: the conversions of the Co* functions (StringFromGUID2,
// CLSIDFromString, ...) over one strict parser and one formatter.
#include "com/guid_text.h"

#include "com/class_keys.h"

#include <combaseapi.h>

#include <cstring>

#include <kvwin/ascii.h>
#include <kvwin/wide_text.h>

namespace kvwin::com {
namespace {

// Positions of the dashes in the text form.
constexpr size_t kDashes[] = {9, 14, 19, 24};

// Only ASCII units can be hex digits; wider ones must not be narrowed onto them.
int HexValue(char16_t c) {
    return c < 0x80 ? HexDigitValue(static_cast<char>(c)) : -1;
}

bool IsDashPosition(size_t i) {
    for (size_t dash : kDashes) {
        if (i == dash)
            return true;
    }
    return false;
}

// The 16 bytes of a GUID in text order: Data1..Data3 most significant byte
// first, then Data4.
template <class Char> std::optional<GUID> Parse(std::basic_string_view<Char> text) {
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    unsigned char bytes[16];
    size_t byte = 0;
    for (size_t i = 1; i + 1 < text.size();) {
        if (IsDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0 || IsDashPosition(i + 1))
            return std::nullopt;
        bytes[byte++] = static_cast<unsigned char>(high * 16 + low);
        i += 2;
    }
    if (byte != sizeof(bytes))
        return std::nullopt;
    GUID guid;
    guid.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) |
                 DWORD(bytes[3]);
    guid.Data2 = WORD((bytes[4] << 8) | bytes[5]);
    guid.Data3 = WORD((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

} // namespace

std::string GuidToText(REFGUID guid) {
    unsigned char bytes[16] = {
        BYTE(guid.Data1 >> 24), BYTE(guid.Data1 >> 16), BYTE(guid.Data1 >> 8), BYTE(guid.Data1),
        BYTE(guid.Data2 >> 8),  BYTE(guid.Data2),       BYTE(guid.Data3 >> 8), BYTE(guid.Data3)};
    std::memcpy(bytes + 8, guid.Data4, 8);
    std::string text = "{";
    for (size_t i = 0; i < sizeof(bytes); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += HexDigitUpper(bytes[i] >> 4);
        text += HexDigitUpper(bytes[i]);
    }
    text += '}';
    return text;
}

std::optional<GUID> GuidFromText(std::string_view text) {
    return Parse(text);
}

std::optional<GUID> GuidFromText(std::u16string_view text) {
    return Parse(text);
}

} // namespace kvwin::com

namespace {

// A freshly allocated 16-bit copy of the GUID's text, owned by the caller.
HRESULT AllocGuidText(REFGUID guid, LPOLESTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = kvwin::com::WidenToTaskMem(kvwin::com::GuidToText(guid));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ParseGuid(LPCOLESTR text, GUID* out) {
    if (!out)
        return E_INVALIDARG;
    // A null string means the null GUID, as on Windows.
    if (!text) {
        *out = GUID{};
        return S_OK;
    }
    // Read no further than a GUID's text plus one, so a long string is
    // refused without being read to its end.
    const size_t length = kvwin::WideLength(text, kvwin::com::kGuidTextLength + 1);
    const auto guid = kvwin::com::GuidFromText(std::u16string_view(text, length));
    *out = guid.value_or(GUID{});
    return guid ? S_OK : CO_E_CLASSSTRING;
}

} // namespace

STDAPI_(int) StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (!lpsz || cchMax < CHARS_IN_GUID)
        return 0;
    const std::string text = kvwin::com::GuidToText(rguid);
    for (size_t i = 0; i < text.size(); ++i)
        lpsz[i] = static_cast<OLECHAR>(text[i]);
    lpsz[text.size()] = 0;
    return CHARS_IN_GUID;
}

STDAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    return AllocGuidText(rclsid, lplpsz);
}

STDAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) {
    return AllocGuidText(rclsid, lplpsz);
}

STDAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    return ParseGuid(lpsz, pclsid);
}

STDAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    return ParseGuid(lpsz, lpiid);
}
