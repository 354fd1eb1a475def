// Escaping of "&", "<" and ">" in one pass. Replacing "&" first and then "<"
// and ">", each pass leaving what it inserted alone, gives the same text as
// replacing all three in one scan, since no inserted entity holds "<" or ">".
#include "xml_escape.h"

namespace kvemailadd {

namespace {

std::u16string_view EntityFor(char16_t c) {
    switch (c) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    default:
        return {};
    }
}

} // namespace

size_t EscapedLength(std::u16string_view text) {
    size_t length = text.size();
    for (char16_t c : text) {
        const std::u16string_view entity = EntityFor(c);
        if (!entity.empty())
            length += entity.size() - 1;
    }
    return length;
}

void AppendEscaped(std::u16string& out, std::u16string_view text) {
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::u16string_view entity = EntityFor(text[i]);
        if (entity.empty())
            continue;
        out.append(text.substr(runStart, i - runStart));
        out.append(entity);
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
}

std::u16string XmlEscaped(std::u16string_view text) {
    std::u16string out;
    out.reserve(EscapedLength(text));
    AppendEscaped(out, text);
    return out;
}

} // namespace kvemailadd
