// CharLowerA: lower case in the machine's ANSI code page.
//
// For a single-byte code page each byte is lower-cased as its Unicode
// character is (under the C.UTF-8 locale's tables) when the lower-case
// character is in the code page too: in 1252 that is A-Z, the letters
// 0xC0-0xDE except the multiplication sign 0xD7, and S/Z with caron, OE
// and Y with diaeresis. In a double-byte code page only ASCII letters
// change, and the trail byte of a two-byte character is never touched.
// Without the C.UTF-8 locale every code page lower-cases ASCII only.
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <string>

#include <winnls.h>
#include <winuser.h>

#include "text/code_page.h"

namespace {

struct LowerTable {
    UINT codePage = 0;
    const kvwin::text::CodePage* page = nullptr;
    unsigned char lower[256];
};

void BuildTable(const kvwin::text::CodePage* page, LowerTable* table) {
    for (int b = 0; b < 256; ++b)
        table->lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (page == nullptr || page->doubleByte || unicode == static_cast<locale_t>(0))
        return;
    for (int b = 0x80; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::u16string unit;
        if (!kvwin::text::DecodeText(*page, byte, true, &unit) || unit.size() != 1)
            continue;
        auto lowered = static_cast<char16_t>(towlower_l(static_cast<wint_t>(unit[0]), unicode));
        if (lowered == unit[0])
            continue;
        std::string back;
        bool usedDefault = false;
        if (kvwin::text::EncodeText(*page, std::u16string_view(&lowered, 1), nullptr, false, &back,
                                    &usedDefault) &&
            !usedDefault && back.size() == 1)
            table->lower[b] = static_cast<unsigned char>(back[0]);
    }
}

// The calling thread's table for the current ANSI code page.
const LowerTable& CurrentTable() {
    thread_local LowerTable table;
    UINT acp = GetACP();
    if (table.codePage != acp) {
        table.codePage = acp;
        table.page = kvwin::text::FindCodePage(acp);
        BuildTable(table.page, &table);
    }
    return table;
}

} // namespace

extern "C" LPSTR WINAPI CharLowerA(LPSTR lpsz) {
    const LowerTable& table = CurrentTable();
    auto value = reinterpret_cast<uintptr_t>(lpsz);
    if ((value >> 16) == 0) {
        // A single character in the low word.
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(table.lower[value & 0xFF]) |
                                       (value & 0xFF00));
    }
    auto* p = reinterpret_cast<unsigned char*>(lpsz);
    while (*p != 0) {
        if (table.page != nullptr && kvwin::text::IsLeadByte(*table.page, *p)) {
            ++p;
            if (*p == 0)
                break;
            ++p;
            continue;
        }
        *p = table.lower[*p];
        ++p;
    }
    return lpsz;
}
