// The string code. The text is lower-cased in the ANSI code page first, so
// that the pages' keys match whatever case a user typed. Each code character
// is chosen by a sum over six characters of the text from its position on
// (wrapping round to the start), and a counter that grows with each wrap
// ties the characters together.
#include "string_code.h"

#include <oleauto.h>
#include <winuser.h>

#include "ansi_text.h"
#include "bstr_result.h"
#include "string_code_settings.h"

namespace kvhelper {

namespace {

constexpr int kCharactersPerSum = 6;

// The text in the ANSI code page, lower-cased there, and widened again.
std::u16string LoweredCopy(BSTR text) {
    std::string ansi = ToAnsi(text);
    if (ansi.empty())
        return u"";
    CharLowerA(ansi.data());
    return FromAnsi(ansi);
}

} // namespace

std::u16string EncodeString(BSTR text) {
    if (text == nullptr || *text == 0)
        return u"";
    const std::u16string lowered = LoweredCopy(text);
    // A text with nothing the code page could convert has nothing to sum.
    if (lowered.empty())
        return u"";
    const size_t n = lowered.size();
    uint32_t wrap = CodeWrapStart;
    std::string code;
    for (size_t i = 0; i < kStringCodeLength; ++i) {
        uint32_t sum = CodeSumStart;
        size_t j = i;
        for (int step = 0; step < kCharactersPerSum; ++step) {
            if (j >= n) {
                j = 0;
                ++wrap;
            }
            sum += 2 * (static_cast<uint32_t>(lowered[j]) + wrap);
            ++j;
        }
        sum += 2 * static_cast<uint32_t>(i) + static_cast<uint32_t>(j) + static_cast<uint32_t>(n);
        code.push_back(CodeAlphabet[sum % CodeAlphabet.size()]);
    }
    return FromAnsi(code);
}

HRESULT EncodeStringMethod(BSTR strString, BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return ReturnText(EncodeString(strString), pVal);
}

} // namespace kvhelper
