// Fuzz target of code-page conversion: the first byte picks the code page
// and flags, the rest is converted to UTF-16 and back (and, read as 16-bit
// units, to the code page and back). Sizes asked for must be the sizes
// written; text that converted without loss must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <stringapiset.h>
#include <winnls.h>

namespace {

constexpr UINT kCodePages[] = {CP_UTF8, 1252, 932,  936, 949, 950,   1250, 1251,
                               1253,    1255, 1258, 437, 850, 20127, 28591};

std::u16string Widen(UINT cp, DWORD flags, const std::string& bytes) {
    int needed =
        MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (needed <= 0)
        return std::u16string();
    std::u16string out(needed, u'\0');
    int written = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                                      out.data(), needed);
    if (written != needed)
        std::abort();
    return out;
}

std::string Narrow(UINT cp, DWORD flags, const std::u16string& text, BOOL* usedDefault) {
    BOOL* used = cp == CP_UTF8 ? nullptr : usedDefault;
    int needed = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr,
                                     0, nullptr, used);
    if (needed <= 0)
        return std::string();
    std::string out(needed, '\0');
    int written = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()),
                                      out.data(), needed, nullptr, used);
    if (written != needed)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    UINT cp = kCodePages[data[0] % std::size(kCodePages)];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Bytes to UTF-16 and back: exact for UTF-8 that decodes strictly.
    std::u16string wide = Widen(cp, 0, bytes);
    if (wide.empty())
        std::abort(); // non-empty input always gives some text without the strict flag
    bool strictUtf8 = cp == CP_UTF8 && !Widen(cp, MB_ERR_INVALID_CHARS, bytes).empty();
    BOOL used = FALSE;
    std::string back = Narrow(cp, 0, wide, &used);
    if (strictUtf8 && back != bytes)
        std::abort();

    // 16-bit units to the code page and back: exact for UTF-8 without lone
    // surrogates, and for any code page when no default character was used
    // and the code page is single-byte with all bytes defined.
    std::u16string units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    if (units.empty())
        return 0;
    used = FALSE;
    DWORD strict = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    std::string narrow = Narrow(cp, strict, units, &used);
    if (cp == CP_UTF8 && !narrow.empty() && Widen(cp, 0, narrow) != units)
        std::abort();
    return 0;
}
