// Variants: initialising, clearing and copying.
//
// A variant owns its string, its array and one reference on its interface;
// a by-reference variant owns nothing and only points at storage that
// belongs to someone else.
#include <oleauto.h>

#include "oleaut/variant_types.h"

STDAPI_(void) VariantInit(VARIANTARG* pvarg) {
    if (pvarg == nullptr)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

STDAPI VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr)
        return E_INVALIDARG;
    if (!kvwin::oleaut::IsValidVariantType(pvarg->vt))
        return DISP_E_BADVARTYPE;
    VARTYPE vt = pvarg->vt;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvarg->punkVal != nullptr) {
            pvarg->punkVal->Release();
        }
    }
    pvarg->vt = VT_EMPTY;
    pvarg->llVal = 0;
    return S_OK;
}

namespace kvwin::oleaut {

// Declared in variant_types.h.
HRESULT CopyValue(VARIANT* dest, const VARIANT* src) {
    VARIANT result = *src;
    VARTYPE vt = src->vt;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(src->parray, &result.parray);
            if (FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR && src->bstrVal != nullptr) {
            result.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal),
                                                   SysStringByteLen(src->bstrVal));
            if (result.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && src->punkVal != nullptr) {
            src->punkVal->AddRef();
        }
    }
    *dest = result;
    return S_OK;
}

} // namespace kvwin::oleaut

STDAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (pvargDest == nullptr || pvargSrc == nullptr)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!kvwin::oleaut::IsValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    HRESULT hr = kvwin::oleaut::CopyValue(&copy, pvargSrc);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

STDAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (pvarDest == nullptr || pvargSrc == nullptr)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    if (!kvwin::oleaut::IsValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARIANT view;
    HRESULT hr = kvwin::oleaut::Dereference(pvargSrc, &view);
    if (FAILED(hr))
        return hr;
    VARIANT copy;
    hr = kvwin::oleaut::CopyValue(&copy, &view);
    if (FAILED(hr))
        return hr;
    // Clearing the destination may free what the source points at (when the
    // two are one); the copy is already made.
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvarDest = copy;
    return S_OK;
}
