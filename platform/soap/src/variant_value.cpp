// Coercion of property values.
#include "variant_value.h"

#include "toolkit_text.h"

namespace kvwin::soap {

bool TextOf(const VARIANT& value, std::u16string& text) {
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_BSTR)))
        return false;
    text.assign(ViewOf(converted.bstrVal));
    VariantClear(&converted);
    return true;
}

bool IntegerOf(const VARIANT& value, LONG& number) {
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4)))
        return false;
    number = converted.lVal;
    return true;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

HRESULT PutText(VARIANT* out, std::u16string_view text) {
    if (!out)
        return E_POINTER;
    VariantInit(out);
    BSTR copy = NewBstr(text);
    if (!copy)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = copy;
    return S_OK;
}

} // namespace kvwin::soap
