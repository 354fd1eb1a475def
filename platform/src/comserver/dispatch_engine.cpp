// The generic IDispatch engine: names to DISPIDs, and Invoke by DISPID and
// call kind over an interface's member description, with the arguments
// converted to the declared types and the method's failure turned into
// DISP_E_EXCEPTION with EXCEPINFO.
#include <kvwin/dispatch_table.h>

#include <oleauto.h>

#include <cstring>
#include <vector>

namespace kvwin::com {
namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c;
}

bool NameMatches(LPCOLESTR asked, const char* name) {
    size_t i = 0;
    for (; name[i]; ++i) {
        if (!asked[i] || FoldAscii(asked[i]) != FoldAscii(static_cast<unsigned char>(name[i])))
            return false;
    }
    return asked[i] == 0;
}

// The member that a call of this kind reaches, or nothing.
const DispatchMember* SelectMember(const DispatchInterface& description, DISPID id, WORD flags) {
    const DispatchMember* method = nullptr;
    const DispatchMember* get = nullptr;
    const DispatchMember* put = nullptr;
    for (const DispatchMember& member : description.members) {
        if (member.id != id)
            continue;
        if (member.kind == MemberKind::Method)
            method = &member;
        else if (member.kind == MemberKind::PropertyGet)
            get = &member;
        else
            put = &member;
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return put;
    if ((flags & DISPATCH_METHOD) && method)
        return method;
    if (flags & DISPATCH_PROPERTYGET)
        return get;
    return nullptr;
}

// The VARIANT a by-reference VARIANT argument stands for.
const VARIANT* Referenced(const VARIANT* arg) {
    if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal)
        return arg->pvarVal;
    return arg;
}

// Frees a VARIANT; an interface pointer that is null is simply dropped.
void Clear(VARIANT* v) {
    if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && !v->punkVal)
        v->vt = VT_EMPTY;
    VariantClear(v);
}

// The converted arguments of one call; those converted here are freed
// when the call is over, the caller's own are left alone.
class Arguments {
  public:
    explicit Arguments(UINT count) : values_(count), owned_(count, false) {
        for (VARIANT& v : values_)
            VariantInit(&v);
    }
    ~Arguments() {
        for (size_t i = 0; i < values_.size(); ++i) {
            if (owned_[i])
                Clear(&values_[i]);
        }
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // Puts the caller's argument into slot i as the declared type.
    HRESULT Convert(size_t i, const VARIANT* given, VARTYPE declared) {
        const VARIANT* arg = Referenced(given);
        VARIANT& slot = values_[i];
        if (declared == VT_VARIANT) {
            slot = *arg;
            return S_OK;
        }
        if (declared == (VT_VARIANT | VT_BYREF)) {
            slot.vt = VT_VARIANT | VT_BYREF;
            slot.pvarVal = const_cast<VARIANT*>(arg);
            return S_OK;
        }
        if (declared & VT_ARRAY) {
            // Arrays are handed over as they are, of the declared type only.
            if (arg->vt == declared) {
                slot = *arg;
                return S_OK;
            }
            if (arg->vt == (declared | VT_BYREF) && arg->pparray) {
                slot.vt = declared;
                slot.parray = *arg->pparray;
                return S_OK;
            }
            return DISP_E_TYPEMISMATCH;
        }
        // Of the declared type already: the caller's own value serves.
        if (arg->vt == declared) {
            slot = *arg;
            return S_OK;
        }
        VARIANT value;
        VariantInit(&value);
        if (arg->vt & VT_BYREF) {
            const HRESULT hr = VariantCopyInd(&value, arg);
            if (FAILED(hr))
                return hr;
            arg = &value;
        }
        const HRESULT hr = VariantChangeType(&slot, arg, 0, declared);
        VariantClear(&value);
        if (FAILED(hr))
            return hr;
        owned_[i] = true;
        return S_OK;
    }

    VARIANT* data() { return values_.data(); }

  private:
    std::vector<VARIANT> values_;
    std::vector<bool> owned_;
};

// EXCEPINFO for a failing method: its HRESULT, and the thread's error info
// when the object says that this interface reports through it.
void FillException(EXCEPINFO* info, HRESULT hr, IUnknown* object, REFIID iid) {
    std::memset(info, 0, sizeof(*info));
    info->scode = hr;
    ISupportErrorInfo* support = nullptr;
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))))
        return;
    const bool supported = support->InterfaceSupportsErrorInfo(iid) == S_OK;
    support->Release();
    IErrorInfo* record = nullptr;
    if (!supported || GetErrorInfo(0, &record) != S_OK)
        return;
    record->GetSource(&info->bstrSource);
    record->GetDescription(&info->bstrDescription);
    record->GetHelpFile(&info->bstrHelpFile);
    record->GetHelpContext(&info->dwHelpContext);
    record->Release();
}

} // namespace

HRESULT DispatchGetIDsOfNames(const DispatchInterface& description, REFIID riid,
                              LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) {
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (cNames == 0)
        return E_INVALIDARG;
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    // Parameter names are not known: every name after the member's is
    // unknown.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0])
        return DISP_E_UNKNOWNNAME;
    for (const DispatchMember& member : description.members) {
        if (NameMatches(rgszNames[0], member.name)) {
            rgDispId[0] = member.id;
            break;
        }
    }
    return rgDispId[0] != DISPID_UNKNOWN && cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchInvoke(const DispatchInterface& description, void* iface, IUnknown* object,
                       DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                       VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!pDispParams || (pDispParams->cArgs > 0 && !pDispParams->rgvarg) ||
        (pDispParams->cNamedArgs > 0 && !pDispParams->rgdispidNamedArgs))
        return E_INVALIDARG;
    const DispatchMember* member = SelectMember(description, dispIdMember, wFlags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const UINT cArgs = pDispParams->cArgs;
    const UINT cNamed = pDispParams->cNamedArgs;
    if (member->kind == MemberKind::PropertyPut) {
        // The new value may come as the named argument DISPID_PROPERTYPUT.
        if (cNamed > 1 || (cNamed == 1 && pDispParams->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_NONAMEDARGS;
    } else if (cNamed != 0) {
        return DISP_E_NONAMEDARGS;
    }
    if (cArgs != member->paramCount)
        return DISP_E_BADPARAMCOUNT;

    Arguments args(cArgs);
    for (UINT i = 0; i < cArgs; ++i) {
        const UINT position = cArgs - 1 - i; // rgvarg holds the last argument first
        if (FAILED(args.Convert(i, &pDispParams->rgvarg[position], member->params[i]))) {
            if (puArgErr)
                *puArgErr = position;
            return DISP_E_TYPEMISMATCH;
        }
    }

    // Only a record that this call leaves describes its failure; one left
    // over from an earlier call must not be reported as this call's.
    SetErrorInfo(0, nullptr);
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = member->invoke(iface, args.data(), &result);
    if (FAILED(hr)) {
        Clear(&result);
        if (!pExcepInfo)
            return hr;
        FillException(pExcepInfo, hr, object, *description.iid);
        return DISP_E_EXCEPTION;
    }
    if (member->retval != VT_EMPTY && pVarResult)
        *pVarResult = result;
    else
        Clear(&result);
    return S_OK;
}

} // namespace kvwin::com
