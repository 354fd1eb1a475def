// Safe arrays: a descriptor with the bounds of every dimension and one block
// of elements, whose strings, variants and interfaces the array owns.
//
// The descriptor is allocated with 16 bytes in front of it, where Windows
// keeps what the features announce: the element type in the last 4 bytes
// (FADF_HAVEVARTYPE), or, for arrays of interfaces, the interface's IID in
// all 16 (FADF_HAVEIID). Bounds are stored last dimension first;
// dimension 1 (the first given to SafeArrayCreate) varies fastest.
// Sizes are checked so that no element count or byte count can wrap.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <oleauto.h>

namespace {

constexpr size_t kPrefixBytes = 16;
constexpr USHORT kOwnedKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;
constexpr USHORT kDataNotOurs = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
// Largest data block: a request body or any other array beyond 2 GiB is
// refused rather than risked.
constexpr uint64_t kMaxDataBytes = 0x7FFFFFFFu;
constexpr ULONG kMaxLocks = 65535;

// Bytes of one element of type vt; 0 for a type an array cannot hold.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_DECIMAL:
        return 16;
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

USHORT FeaturesFor(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_VARIANT;
    default:
        return 0;
    }
}

BYTE* PrefixOf(SAFEARRAY* psa) {
    return reinterpret_cast<BYTE*>(psa) - kPrefixBytes;
}

void StoreVartype(SAFEARRAY* psa, VARTYPE vt) {
    DWORD stored = vt;
    std::memcpy(reinterpret_cast<BYTE*>(psa) - sizeof(stored), &stored, sizeof(stored));
}

// Number of elements over all dimensions, or false when it would pass the
// data limit for elements of elementSize bytes.
bool CountElements(const SAFEARRAY* psa, uint64_t* count) {
    uint64_t total = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        total *= psa->rgsabound[i].cElements;
        if (total * psa->cbElements > kMaxDataBytes && total != 0)
            return false;
    }
    *count = total;
    return true;
}

// Releases what the elements own and zeroes them.
void ClearElements(SAFEARRAY* psa) {
    uint64_t count = 0;
    if (psa->pvData == nullptr || !CountElements(psa, &count))
        return;
    if (psa->fFeatures & FADF_BSTR) {
        auto* items = static_cast<BSTR*>(psa->pvData);
        for (uint64_t i = 0; i < count; ++i)
            SysFreeString(items[i]);
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* items = static_cast<VARIANT*>(psa->pvData);
        for (uint64_t i = 0; i < count; ++i)
            VariantClear(&items[i]);
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* items = static_cast<IUnknown**>(psa->pvData);
        for (uint64_t i = 0; i < count; ++i)
            if (items[i] != nullptr)
                items[i]->Release();
    }
    std::memset(psa->pvData, 0, static_cast<size_t>(count * psa->cbElements));
}

// Address of the element at rgIndices (dimension 1 first), or null when an
// index lies outside its dimension.
BYTE* ElementAt(SAFEARRAY* psa, const LONG* rgIndices) {
    uint64_t offset = 0;
    uint64_t stride = 1;
    for (USHORT dim = 0; dim < psa->cDims; ++dim) {
        const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - 1 - dim];
        int64_t relative = static_cast<int64_t>(rgIndices[dim]) - bound.lLbound;
        if (relative < 0 || static_cast<uint64_t>(relative) >= bound.cElements)
            return nullptr;
        offset += static_cast<uint64_t>(relative) * stride;
        stride *= bound.cElements;
    }
    return static_cast<BYTE*>(psa->pvData) + offset * psa->cbElements;
}

// Finds the element at rgIndices and locks the array for the caller, who
// unlocks it once done with the element.
HRESULT LockElementAt(SAFEARRAY* psa, const LONG* rgIndices, BYTE** element) {
    if (psa->pvData == nullptr)
        return E_UNEXPECTED;
    *element = ElementAt(psa, rgIndices);
    if (*element == nullptr)
        return DISP_E_BADINDEX;
    return SafeArrayLock(psa);
}

// Copies one element value into dest (uninitialised storage) as the array's
// type requires: strings and variants copied, interfaces AddRef'd.
HRESULT CopyElementOut(const SAFEARRAY* psa, const void* element, void* dest) {
    if (psa->fFeatures & FADF_BSTR) {
        BSTR source = *static_cast<const BSTR*>(element);
        BSTR copy = nullptr;
        if (source != nullptr) {
            copy =
                SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(dest) = copy;
        return S_OK;
    }
    if (psa->fFeatures & FADF_VARIANT) {
        auto* target = static_cast<VARIANT*>(dest);
        VariantInit(target);
        return VariantCopy(target, static_cast<const VARIANT*>(element));
    }
    if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* unknown = *static_cast<IUnknown* const*>(element);
        if (unknown != nullptr)
            unknown->AddRef();
        *static_cast<IUnknown**>(dest) = unknown;
        return S_OK;
    }
    std::memcpy(dest, element, psa->cbElements);
    return S_OK;
}

// The descriptor and an empty data block for cDims bounds, or null.
SAFEARRAY* NewArray(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds) {
    ULONG size = ElementSize(vt);
    if (size == 0 || cDims == 0 || cDims > 0xFFFF || bounds == nullptr)
        return nullptr;
    uint64_t elements = 1;
    for (UINT i = 0; i < cDims; ++i) {
        elements *= bounds[i].cElements;
        if (elements != 0 && elements * size > kMaxDataBytes)
            return nullptr;
        // The upper bound must be a LONG too.
        if (static_cast<int64_t>(bounds[i].lLbound) + bounds[i].cElements - 1 > INT32_MAX)
            return nullptr;
    }
    size_t descriptor = sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<BYTE*>(std::calloc(1, kPrefixBytes + descriptor));
    if (block == nullptr)
        return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefixBytes);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->cbElements = size;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        psa->fFeatures = static_cast<USHORT>(FADF_HAVEIID | FeaturesFor(vt));
        const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        std::memcpy(block, &iid, sizeof iid);
    } else {
        psa->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | FeaturesFor(vt));
        StoreVartype(psa, vt);
    }
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[cDims - 1 - i] = bounds[i];
    // One byte at least, so that an empty array still has data to access.
    uint64_t bytes = elements * size;
    psa->pvData = std::calloc(1, bytes == 0 ? 1 : static_cast<size_t>(bytes));
    if (psa->pvData == nullptr) {
        std::free(block);
        return nullptr;
    }
    return psa;
}

} // namespace

STDAPI_(SAFEARRAY*) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    return NewArray(vt, cDims, rgsabound);
}

STDAPI_(SAFEARRAY*) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND bound = {cElements, lLbound};
    return NewArray(vt, 1, &bound);
}

STDAPI SafeArrayDestroy(SAFEARRAY* psa) {
    if (psa == nullptr)
        return S_OK;
    if (psa->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    ClearElements(psa);
    if (!(psa->fFeatures & kDataNotOurs))
        std::free(psa->pvData);
    std::free(PrefixOf(psa));
    return S_OK;
}

STDAPI SafeArrayLock(SAFEARRAY* psa) {
    if (psa == nullptr)
        return E_INVALIDARG;
    if (psa->cLocks >= kMaxLocks)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

STDAPI SafeArrayUnlock(SAFEARRAY* psa) {
    if (psa == nullptr)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

STDAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (psa == nullptr || ppvData == nullptr)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) {
        *ppvData = nullptr;
        return hr;
    }
    *ppvData = psa->pvData;
    return S_OK;
}

STDAPI SafeArrayUnaccessData(SAFEARRAY* psa) {
    return SafeArrayUnlock(psa);
}

STDAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (psa == nullptr || plLbound == nullptr)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

STDAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (psa == nullptr || plUbound == nullptr)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

STDAPI_(UINT) SafeArrayGetDim(SAFEARRAY* psa) {
    return psa == nullptr ? 0 : psa->cDims;
}

STDAPI_(UINT) SafeArrayGetElemsize(SAFEARRAY* psa) {
    return psa == nullptr ? 0 : psa->cbElements;
}

STDAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (psa == nullptr || pvt == nullptr)
        return E_INVALIDARG;
    if (psa->fFeatures & FADF_HAVEVARTYPE) {
        DWORD stored = 0;
        std::memcpy(&stored, reinterpret_cast<BYTE*>(psa) - sizeof(stored), sizeof(stored));
        *pvt = static_cast<VARTYPE>(stored);
        return S_OK;
    }
    if (psa->fFeatures & FADF_HAVEIID)
        *pvt = (psa->fFeatures & FADF_DISPATCH) ? VT_DISPATCH : VT_UNKNOWN;
    else if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else
        return E_INVALIDARG;
    return S_OK;
}

STDAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (psa == nullptr || rgIndices == nullptr || pv == nullptr)
        return E_INVALIDARG;
    BYTE* element = nullptr;
    HRESULT hr = LockElementAt(psa, rgIndices, &element);
    if (FAILED(hr))
        return hr;
    hr = CopyElementOut(psa, element, pv);
    SafeArrayUnlock(psa);
    return hr;
}

// pv is the value itself for strings and interfaces (a BSTR, an IUnknown*),
// a pointer to it for every other type.
STDAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (psa == nullptr || rgIndices == nullptr)
        return E_INVALIDARG;
    bool valueIsPointer = psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH);
    if (pv == nullptr && !valueIsPointer)
        return E_INVALIDARG;
    BYTE* element = nullptr;
    HRESULT hr = LockElementAt(psa, rgIndices, &element);
    if (FAILED(hr))
        return hr;
    if (psa->fFeatures & FADF_BSTR) {
        auto source = static_cast<BSTR>(pv);
        BSTR copy = nullptr;
        if (source != nullptr) {
            copy =
                SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
            if (copy == nullptr)
                hr = E_OUTOFMEMORY;
        }
        if (SUCCEEDED(hr)) {
            auto* slot = reinterpret_cast<BSTR*>(element);
            SysFreeString(*slot);
            *slot = copy;
        }
    } else if (psa->fFeatures & FADF_VARIANT) {
        hr = VariantCopy(reinterpret_cast<VARIANT*>(element), static_cast<VARIANT*>(pv));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* fresh = static_cast<IUnknown*>(pv);
        auto* slot = reinterpret_cast<IUnknown**>(element);
        if (fresh != nullptr)
            fresh->AddRef();
        if (*slot != nullptr)
            (*slot)->Release();
        *slot = fresh;
    } else {
        std::memcpy(element, pv, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

STDAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (ppsaOut == nullptr)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (psa == nullptr)
        return S_OK;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(psa, &vt))) {
        // A descriptor made elsewhere: its element size stands for its type.
        switch (psa->cbElements) {
        case 1:
            vt = VT_UI1;
            break;
        case 2:
            vt = VT_I2;
            break;
        case 4:
            vt = VT_I4;
            break;
        case 8:
            vt = VT_R8;
            break;
        default:
            return E_INVALIDARG;
        }
    }
    if (ElementSize(vt) != psa->cbElements)
        return E_INVALIDARG;
    SAFEARRAYBOUND bounds[64];
    SAFEARRAYBOUND* given =
        psa->cDims <= 64
            ? bounds
            : static_cast<SAFEARRAYBOUND*>(std::malloc(psa->cDims * sizeof(SAFEARRAYBOUND)));
    if (given == nullptr)
        return E_OUTOFMEMORY;
    for (USHORT i = 0; i < psa->cDims; ++i)
        given[i] = psa->rgsabound[psa->cDims - 1 - i];
    SAFEARRAY* copy = NewArray(vt, psa->cDims, given);
    if (given != bounds)
        std::free(given);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    uint64_t count = 0;
    if (!CountElements(psa, &count) || (count != 0 && psa->pvData == nullptr)) {
        SafeArrayDestroy(copy);
        return E_INVALIDARG;
    }
    const auto* from = static_cast<const BYTE*>(psa->pvData);
    auto* to = static_cast<BYTE*>(copy->pvData);
    if (!(psa->fFeatures & kOwnedKinds)) {
        std::memcpy(to, from, static_cast<size_t>(count * psa->cbElements));
    } else {
        for (uint64_t i = 0; i < count; ++i) {
            HRESULT hr = CopyElementOut(psa, from + i * psa->cbElements, to + i * psa->cbElements);
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
        }
    }
    *ppsaOut = copy;
    return S_OK;
}
