// KvScript.Probe: a COM class written by hand for the `kvwin script` tests,
// so that they see exactly what the script host passes through IDispatch.
// Its members echo their arguments with their variant types, record the
// flags and named arguments of the last call, keep a default property and
// an indexed one, fail with error info or with an exception, change a
// VARIANT passed by reference, measure a byte array, and count the objects
// alive (each destruction is also logged to the file KV_PROBE_LOG names).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <objbase.h>
#include <oleauto.h>

namespace {

// {6A1D2E3F-4B5C-4D6E-8F90-A1B2C3D4E5F6}
constexpr CLSID kProbeClsid = {
    0x6A1D2E3F, 0x4B5C, 0x4D6E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};

std::atomic<long> gLiveObjects{0};
std::atomic<long> gLocks{0};

enum ProbeMember : DISPID {
    kValue = DISPID_VALUE,
    kEcho = 1,
    kLastCall = 2,
    kFail = 3,
    kRaise = 4,
    kIncrement = 5,
    kByteCount = 6,
    kChild = 7,
    kLive = 8,
    kItem = 9,
};

struct MemberName {
    const char16_t* name;
    DISPID id;
};

constexpr MemberName kMembers[] = {
    {u"Value", kValue}, {u"Echo", kEcho},           {u"LastCall", kLastCall},   {u"Fail", kFail},
    {u"Raise", kRaise}, {u"Increment", kIncrement}, {u"ByteCount", kByteCount}, {u"Child", kChild},
    {u"Live", kLive},   {u"Item", kItem},
};

char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
}

bool SameName(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        if (Lower(*a) != Lower(*b))
            return false;
    }
    return *a == *b;
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

void SetString(VARIANT* result, const std::u16string& text) {
    if (result == nullptr)
        return;
    VariantInit(result);
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void SetLong(VARIANT* result, LONG value) {
    if (result == nullptr)
        return;
    VariantInit(result);
    result->vt = VT_I4;
    result->lVal = value;
}

// An argument with references followed; Empty when it cannot be read.
VARIANT Dereferenced(const VARIANT& argument) {
    VARIANT copy;
    VariantInit(&copy);
    VariantCopyInd(&copy, &argument);
    return copy;
}

LONG LongOf(const VARIANT& argument) {
    VARIANT value = Dereferenced(argument);
    VARIANT number;
    VariantInit(&number);
    LONG result = 0;
    if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)))
        result = number.lVal;
    VariantClear(&value);
    return result;
}

std::u16string TextOf(const VARIANT& argument) {
    VARIANT value = Dereferenced(argument);
    std::u16string text;
    if (value.vt == VT_BSTR) {
        text.assign(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    } else if (value.vt & VT_ARRAY) {
        text = u"array";
    } else if (value.vt == VT_DISPATCH) {
        text = value.pdispVal ? u"object" : u"nothing";
    } else {
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR)) && converted.vt == VT_BSTR)
            text.assign(converted.bstrVal, SysStringLen(converted.bstrVal));
        VariantClear(&converted);
    }
    VariantClear(&value);
    return text;
}

// "VT:text", and for a reference to a variant "VT>VT:text" with the type
// of what it points at.
std::u16string DescribeArgument(const VARIANT& argument) {
    std::u16string text = Widen(std::to_string(argument.vt));
    if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal != nullptr)
        text += u">" + Widen(std::to_string(argument.pvarVal->vt));
    return text + u":" + TextOf(argument);
}

void LogRelease() {
    const char* path = std::getenv("KV_PROBE_LOG");
    if (path == nullptr)
        return;
    if (std::FILE* log = std::fopen(path, "a")) {
        std::fputs("released\n", log);
        std::fclose(log);
    }
}

class Probe final : public IDispatch {
  public:
    Probe() {
        ++gLiveObjects;
        VariantInit(&value_);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1)
            return DISP_E_UNKNOWNNAME;
        for (const MemberName& member : kMembers) {
            if (SameName(names[0], member.name)) {
                ids[0] = member.id;
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT*) override {
        if (member != kLastCall)
            RecordCall(flags, *params);
        bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        if (put && (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_PARAMNOTOPTIONAL;
        if (!put && params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        UINT count = params->cArgs;
        // Arguments in the order the script wrote them.
        auto argument = [params, count](UINT i) -> const VARIANT& {
            return params->rgvarg[count - 1 - i];
        };
        switch (member) {
        case kValue:
            if (put) {
                if (count != 1)
                    return DISP_E_BADPARAMCOUNT;
                VariantClear(&value_);
                return VariantCopyInd(&value_, &params->rgvarg[0]);
            }
            if (count != 0)
                return DISP_E_BADPARAMCOUNT;
            if (result != nullptr)
                return VariantCopy(result, &value_);
            return S_OK;
        case kEcho: {
            std::u16string text;
            for (UINT i = 0; i < count; ++i)
                text += (i ? u"|" : u"") + DescribeArgument(argument(i));
            SetString(result, text);
            return S_OK;
        }
        case kLastCall:
            SetString(result, lastCall_);
            return S_OK;
        case kFail:
        case kRaise:
            if (count != 2)
                return DISP_E_BADPARAMCOUNT;
            return Failure(member, LongOf(argument(0)), TextOf(argument(1)), exception);
        case kIncrement: {
            if (count != 1)
                return DISP_E_BADPARAMCOUNT;
            const VARIANT& target = argument(0);
            if (target.vt != (VT_BYREF | VT_VARIANT)) {
                SetString(result, u"byval");
                return S_OK;
            }
            LONG next = LongOf(target) + 1;
            VariantClear(target.pvarVal);
            target.pvarVal->vt = VT_I4;
            target.pvarVal->lVal = next;
            SetString(result, u"byref");
            return S_OK;
        }
        case kByteCount:
            return ByteCount(count == 1 ? &argument(0) : nullptr, result);
        case kChild:
            if (result != nullptr) {
                VariantInit(result);
                result->vt = VT_DISPATCH;
                result->pdispVal = new Probe();
                result->pdispVal->AddRef();
            }
            return S_OK;
        case kLive:
            SetLong(result, static_cast<LONG>(gLiveObjects.load()));
            return S_OK;
        case kItem:
            return Item(put, count, params, result);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

  private:
    ~Probe() {
        VariantClear(&value_);
        for (auto& [index, value] : items_)
            VariantClear(&value);
        --gLiveObjects;
        LogRelease();
    }

    void RecordCall(WORD flags, const DISPPARAMS& params) {
        lastCall_ = Widen(std::to_string(flags) + " " + std::to_string(params.cArgs));
        for (UINT i = 0; i < params.cNamedArgs; ++i)
            lastCall_ += u" " + Widen(std::to_string(params.rgdispidNamedArgs[i]));
    }

    // Fail: the error info set and the HRESULT returned. Raise: the same
    // as an exception, through EXCEPINFO.
    HRESULT Failure(DISPID member, LONG code, const std::u16string& description,
                    EXCEPINFO* exception) {
        if (member == kRaise) {
            if (exception == nullptr)
                return static_cast<HRESULT>(code);
            *exception = EXCEPINFO{};
            exception->bstrSource = SysAllocString(u"KvScript.Probe");
            exception->bstrDescription = SysAllocString(description.c_str());
            exception->scode = static_cast<SCODE>(code);
            return DISP_E_EXCEPTION;
        }
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetGUID(IID_IDispatch);
            create->SetSource(const_cast<LPOLESTR>(u"KvScript.Probe"));
            create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(
                    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        // A code of 0 leaves the error info set and reports success.
        return static_cast<HRESULT>(code);
    }

    // "N bytes, sum S" for a byte array, Type mismatch for anything else.
    static HRESULT ByteCount(const VARIANT* argument, VARIANT* result) {
        if (argument == nullptr)
            return DISP_E_BADPARAMCOUNT;
        VARIANT value = Dereferenced(*argument);
        if (value.vt != (VT_ARRAY | VT_UI1) || SafeArrayGetDim(value.parray) != 1) {
            VariantClear(&value);
            return DISP_E_TYPEMISMATCH;
        }
        LONG low = 0;
        LONG high = -1;
        SafeArrayGetLBound(value.parray, 1, &low);
        SafeArrayGetUBound(value.parray, 1, &high);
        unsigned long sum = 0;
        void* data = nullptr;
        LONG size = high - low + 1;
        if (size > 0 && SUCCEEDED(SafeArrayAccessData(value.parray, &data))) {
            for (LONG i = 0; i < size; ++i)
                sum += static_cast<const BYTE*>(data)[i];
            SafeArrayUnaccessData(value.parray);
        }
        VariantClear(&value);
        SetString(result, Widen(std::to_string(size) + " bytes from " + std::to_string(low) +
                                ", sum " + std::to_string(sum)));
        return S_OK;
    }

    HRESULT Item(bool put, UINT count, DISPPARAMS* params, VARIANT* result) {
        if (count != (put ? 2u : 1u))
            return DISP_E_BADPARAMCOUNT;
        LONG index = LongOf(params->rgvarg[count - 1]);
        VARIANT& slot = items_[index];
        if (put) {
            VariantClear(&slot);
            return VariantCopyInd(&slot, &params->rgvarg[0]);
        }
        if (result != nullptr)
            return VariantCopy(result, &slot);
        return S_OK;
    }

    std::atomic<ULONG> references_{0};
    VARIANT value_;
    std::map<LONG, VARIANT> items_;
    std::u16string lastCall_;
};

class ProbeFactory : public IClassFactory {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        Probe* probe = new Probe();
        probe->AddRef();
        HRESULT hr = probe->QueryInterface(riid, object);
        probe->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        gLocks += lock ? 1 : -1;
        return S_OK;
    }
};

ProbeFactory gFactory;

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != kProbeClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return gLiveObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}
