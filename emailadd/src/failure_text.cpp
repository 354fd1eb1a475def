// Failure texts of Execute's reports.
#include "failure_text.h"

#include <oleauto.h>
#include <stringapiset.h>
#include <winbase.h>
#include <winnls.h>

#include <kvwin/ascii.h>
#include <kvwin/com_ptr.h>

#include "toolkit_call.h"

namespace kvemailadd {

std::u16string SystemErrorText(HRESULT hr) {
    char buffer[512];
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(hr), 0, buffer, sizeof(buffer), nullptr);
    std::u16string text;
    if (length == 0)
        return text;
    text.resize(length);
    const int wide = MultiByteToWideChar(CP_ACP, 0, buffer, static_cast<int>(length), text.data(),
                                         static_cast<int>(text.size()));
    text.resize(wide > 0 ? static_cast<size_t>(wide) : 0);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.pop_back();
    return text;
}

std::u16string CallFailureDescription(HRESULT hr) {
    kvwin::com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Out()) == S_OK && info) {
        OwnedBstr description;
        if (SUCCEEDED(info->GetDescription(description.out())) && !description.view().empty())
            return std::u16string(description.view());
    }
    return SystemErrorText(hr);
}

std::u16string FailureDetails(std::u16string_view description, LONG number) {
    char16_t digits[8];
    size_t start = std::size(digits);
    ULONG bits = static_cast<ULONG>(number);
    do {
        digits[--start] = static_cast<char16_t>(kvwin::HexDigitUpper(bits));
        bits >>= 4;
    } while (bits != 0);
    std::u16string details(description);
    details.append(u" (0x");
    details.append(digits + start, std::size(digits) - start);
    details.append(u")");
    return details;
}

std::u16string DecimalNumber(LONG number) {
    char16_t digits[12];
    size_t start = std::size(digits);
    long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    do {
        digits[--start] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        digits[--start] = u'-';
    return std::u16string(digits + start, std::size(digits) - start);
}

} // namespace kvemailadd
