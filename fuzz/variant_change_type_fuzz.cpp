// Fuzz target of VariantChangeType from text: the first byte picks the
// target type and flags, the rest is the text (16-bit units, low byte
// first). Any text must convert or fail with a coercion error; an integer
// or boolean result must read back the same from its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <oleauto.h>

namespace {

constexpr VARTYPE kTargets[] = {VT_I1,  VT_I2,   VT_I4,   VT_INT,  VT_I8,    VT_UI1,
                                VT_UI2, VT_UI4,  VT_UINT, VT_UI8,  VT_R4,    VT_R8,
                                VT_CY,  VT_DATE, VT_BOOL, VT_BSTR, VT_EMPTY, VT_NULL};

bool IsCoercionError(HRESULT hr) {
    return hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW;
}

bool SameValue(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_I1:
    case VT_UI1:
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        return a.ulVal == b.ulVal;
    default:
        return a.ullVal == b.ullVal;
    }
}

bool RoundTrips(VARTYPE vt) {
    switch (vt) {
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_EMPTY:
    case VT_NULL:
        return false;
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    VARTYPE target = kTargets[data[0] % std::size(kTargets)];
    USHORT flags = (data[0] & 0x80) ? VARIANT_ALPHABOOL : 0;
    std::vector<OLECHAR> units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<OLECHAR>(data[i] | data[i + 1] << 8));

    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = VariantChangeType(&result, &source, flags, target);
    if (FAILED(hr) && !IsCoercionError(hr))
        std::abort();
    if (SUCCEEDED(hr) && result.vt != target)
        std::abort();
    if (SUCCEEDED(hr) && RoundTrips(target)) {
        VARIANT text, again;
        VariantInit(&text);
        VariantInit(&again);
        if (FAILED(VariantChangeType(&text, &result, flags, VT_BSTR)))
            std::abort();
        if (FAILED(VariantChangeType(&again, &text, flags, target)) || !SameValue(result, again))
            std::abort();
        VariantClear(&text);
        VariantClear(&again);
    }
    VariantClear(&result);
    VariantClear(&source);
    return 0;
}
