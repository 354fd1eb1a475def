// Type-code validation and reference resolution for the variant functions.
#include "oleaut/variant_types.h"

namespace kvwin::oleaut {

bool IsValidVariantType(VARTYPE vt) {
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF))
        return false;
    VARTYPE base = vt & VT_TYPEMASK;
    bool qualified = vt & (VT_ARRAY | VT_BYREF);
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        return !qualified;
    case VT_VARIANT:
        return qualified;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

HRESULT Dereference(const VARIANT* src, VARIANT* view) {
    *view = *src;
    if (!(src->vt & VT_BYREF))
        return S_OK;
    if (src->byref == nullptr)
        return E_INVALIDARG;
    VARTYPE vt = src->vt & ~VT_BYREF;
    view->vt = vt;
    view->llVal = 0;
    if (vt == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        if (inner->vt & VT_BYREF)
            return E_INVALIDARG;
        *view = *inner;
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        view->parray = *src->pparray;
        return S_OK;
    }
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        view->bVal = *src->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        view->iVal = *src->piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        view->lVal = *src->plVal;
        break;
    case VT_R4:
        view->fltVal = *src->pfltVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        view->llVal = *src->pllVal;
        break;
    case VT_BSTR:
        view->bstrVal = *src->pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        view->punkVal = *src->ppunkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

} // namespace kvwin::oleaut
