// KVEmailAdd's builders over arbitrary caller texts: the input's bytes,
// taken in pairs as 16-bit characters, become a stop text, a field value and
// an attachment path. Whatever they hold, the escaped value carries no raw
// "<" or ">", the stop fields are those of the rule, and the raw path is
// the one listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "kv_client.h"
#include "stop_rule.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool EndsWith(const std::u16string& text, std::u16string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string input;
    for (size_t i = 0; i + 1 < size; i += 2)
        input.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    using kvemailadd::KVClient;
    using kvemailadd::VbError;
    KVClient client;
    Require(client.SetTextField(u"n", input) == VbError::None);
    const std::u16string& text = client.recordText();
    const std::u16string_view value(text.data() + 34, text.size() - 34 - 14);
    Require(value.find(u'<') == std::u16string_view::npos);
    Require(value.find(u'>') == std::u16string_view::npos);

    const std::optional<double> number = kvemailadd::NumericValue(input);
    SHORT repeats = 0;
    const bool fits = number && kvemailadd::RoundToShort(*number, repeats) == VbError::None;
    const VbError repeat = client.SetRepeatAlert(u"p", u"d", input);
    Require(repeat == (number && !fits ? VbError::Overflow : VbError::None));
    if (repeat == VbError::None) {
        const std::u16string& alerts = client.alertText();
        Require(EndsWith(alerts, u"</AlertField>"));
        const std::u16string_view kind = !number        ? u">AbsoluteDate<"
                                         : repeats == 0 ? u">Forever<"
                                                        : u">StopCount<";
        Require(alerts.find(kind) != std::u16string::npos);
    }

    Require(client.AttachFile(input, input) == VbError::None);
    Require(client.fileCount() == 1 && client.files()[0] == input);
    return 0;
}
