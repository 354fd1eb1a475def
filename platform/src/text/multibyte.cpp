// MultiByteToWideChar and WideCharToMultiByte: Windows' argument rules,
// lengths and errors over the code-page conversions of code_page.cpp.
//
// Not replicated: composition (MB_PRECOMPOSED, MB_COMPOSITE and
// WC_COMPOSITECHECK are accepted and change nothing) and Windows'
// "best fit" narrowing (a character the code page lacks becomes the
// default character, never a look-alike).
#include <climits>
#include <cstring>
#include <string>

#include <errhandlingapi.h>
#include <stringapiset.h>

#include <kvwin/wide_text.h>

#include "text/code_page.h"

namespace {

using kvwin::text::CodePage;

constexpr DWORD kDecodeFlags =
    MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
constexpr DWORD kDiscardNonSpacing = 0x00000010;
constexpr DWORD kSeparateChars = 0x00000020;
constexpr DWORD kEncodeFlags =
    WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS | kDiscardNonSpacing | kSeparateChars;

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Hands a result to the caller's buffer: its length for a query (size 0),
// else the copy, or ERROR_INSUFFICIENT_BUFFER when it does not fit.
template <typename Char>
int Deliver(const Char* result, size_t length, Char* buffer, int bufferLength) {
    if (length > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (bufferLength == 0)
        return static_cast<int>(length);
    if (length > static_cast<size_t>(bufferLength))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, result, length * sizeof(Char));
    return static_cast<int>(length);
}

} // namespace

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (lpWideCharStr == nullptr && cchWideChar > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const kvwin::text::CodePage* page = kvwin::text::FindCodePage(CodePage);
    if (page == nullptr || !kvwin::text::IsAvailable(*page))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = page->number == CP_UTF8 ? MB_ERR_INVALID_CHARS : kDecodeFlags;
    if ((dwFlags & ~allowed) || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE)))
        return Fail(ERROR_INVALID_FLAGS);
    size_t length =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    thread_local std::u16string result;
    result.clear();
    if (!kvwin::text::DecodeText(*page, std::string_view(lpMultiByteStr, length),
                                 (dwFlags & MB_ERR_INVALID_CHARS) != 0, &result))
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    int delivered = Deliver(result.data(), result.size(), lpWideCharStr, cchWideChar);
    if (result.capacity() > (1u << 20))
        std::u16string().swap(result);
    return delivered;
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (lpMultiByteStr == nullptr && cbMultiByte > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const kvwin::text::CodePage* page = kvwin::text::FindCodePage(CodePage);
    if (page == nullptr || !kvwin::text::IsAvailable(*page))
        return Fail(ERROR_INVALID_PARAMETER);
    bool utf8 = page->number == CP_UTF8;
    // UTF-8 has no default character.
    if (utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : kEncodeFlags;
    if (dwFlags & ~allowed)
        return Fail(ERROR_INVALID_FLAGS);
    size_t length =
        cchWideChar == -1 ? kvwin::WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    thread_local std::string result;
    result.clear();
    bool usedDefault = false;
    if (!kvwin::text::EncodeText(*page, std::u16string_view(lpWideCharStr, length), lpDefaultChar,
                                 (dwFlags & WC_ERR_INVALID_CHARS) != 0, &result, &usedDefault))
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    int delivered = Deliver(result.data(), result.size(), lpMultiByteStr, cbMultiByte);
    if (delivered != 0 && lpUsedDefaultChar != nullptr)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (result.capacity() > (1u << 20))
        std::string().swap(result);
    return delivered;
}
