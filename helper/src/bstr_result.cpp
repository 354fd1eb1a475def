// The one place a method's text result becomes an automation string.
#include "bstr_result.h"

namespace kvhelper {

HRESULT ReturnText(const std::u16string& text, BSTR* out) {
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    *out = copy;
    return S_OK;
}

} // namespace kvhelper
