// The probe component: one class, Probe, built only from the COM server
// framework (object, factory, dispatch description, registration script,
// type library), as a real component of the system would be.
#include <kvwin/class_factory.h>
#include <kvwin/dispatch_table.h>
#include <kvwin/error_record.h>
#include <kvwin/registrar.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "probe_interfaces.h"

namespace {

using namespace kvwin::com;

inline constexpr DispatchMember kProbeMembers[] = {
    Method<&IProbe::Add>(1, "Add", "method Add", Params<VT_I4, VT_I4>{}, Retval<VT_I4>{}),
    PropertyGet<&IProbe::get_Greeting>(2, "Greeting", "property Greeting", Retval<VT_BSTR>{}),
    PropertyPut<&IProbe::put_Greeting>(2, "Greeting", "property Greeting", Params<VT_BSTR>{}),
    Method<&IProbe::Describe>(3, "Describe", "method Describe", Params<VT_VARIANT>{},
                              Retval<VT_BSTR>{}),
    Method<&IProbe::Fail>(4, "Fail", "method Fail", Params<VT_BSTR, VT_I4>{}),
    PropertyGet<&IProbe::get_ReportsErrors>(5, "ReportsErrors", "property ReportsErrors",
                                            Retval<VT_BOOL>{}),
    PropertyPut<&IProbe::put_ReportsErrors>(5, "ReportsErrors", "property ReportsErrors",
                                            Params<VT_BOOL>{}),
    PropertyGet<&IProbe::get_Item>(6, "Item", "property Item", Params<VT_BSTR>{},
                                   Retval<VT_VARIANT>{}),
    Method<&IProbe::Measure>(7, "Measure", "method Measure", Params<VT_VARIANT | VT_BYREF>{},
                             Retval<VT_I4>{}),
    Method<&IProbe::Scale>(8, "Scale", "method Scale", Params<VT_I2, VT_R8>{}, Retval<VT_R8>{}),
    Method<&IProbe::Show>(9, "Show", "method Show", Params<VT_BOOL, VT_DATE>{}, Retval<VT_BSTR>{}),
    Method<&IProbe::FailBare>(10, "FailBare", "method FailBare", Params<VT_I4>{}),
};
inline constexpr DispatchInterface kIProbe = {&IID_IProbe, "IProbe", "IProbe Interface",
                                              kProbeMembers};
inline constexpr const DispatchInterface* kProbeInterfaces[] = {&kIProbe};
inline constexpr TypeLibrary kProbeLibrary = {&LIBID_ProbeLib, 1, 0, "Probe 1.0 Type Library",
                                              kProbeInterfaces};

constexpr std::string_view kProbeScript = R"(
HKCR
{
    KvTest.Probe.1 = s 'Probe Class'
    {
        CLSID = s '{6F1D2A10-3B4C-4D5E-8F60-718293A4B5C6}'
    }
    KvTest.Probe = s 'Probe Class'
    {
        CLSID = s '{6F1D2A10-3B4C-4D5E-8F60-718293A4B5C6}'
        CurVer = s 'KvTest.Probe.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6F1D2A10-3B4C-4D5E-8F60-718293A4B5C6} = s 'Probe''s Class'
        {
            ProgID = s 'KvTest.Probe.1'
            VersionIndependentProgID = s 'KvTest.Probe'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{6F1D2A13-3B4C-4D5E-8F60-718293A4B5C6}'
        }
    }
}
)";

long liveProbes = 0;

BSTR AllocText(const std::u16string& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

class Probe : public Dispatch<IProbe, kIProbe>, public IProbeCounter, public ISupportErrorInfo {
  public:
    static constexpr const CLSID& kClassId = CLSID_Probe;
    static InterfaceTable Interfaces() {
        static constexpr InterfaceEntry kTable[] = {
            Entry<Probe, IProbe>(IID_IProbe),
            Entry<Probe, IDispatch, IProbe>(IID_IDispatch),
            Entry<Probe, IProbeCounter>(IID_IProbeCounter),
            Entry<Probe, ISupportErrorInfo>(IID_ISupportErrorInfo),
        };
        return kTable;
    }

    Probe() { ++liveProbes; }
    ~Probe() { --liveProbes; }

    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
        *sum = a + b;
        return S_OK;
    }
    STDMETHODIMP get_Greeting(BSTR* text) override {
        *text = AllocText(greeting_);
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP put_Greeting(BSTR text) override {
        greeting_.assign(text ? text : u"", SysStringLen(text));
        return S_OK;
    }
    STDMETHODIMP Describe(VARIANT value, BSTR* description) override {
        std::u16string text = Widen(std::to_string(value.vt));
        if (value.vt == VT_BSTR)
            text += u":" + std::u16string(value.bstrVal ? value.bstrVal : u"",
                                          SysStringLen(value.bstrVal));
        *description = AllocText(text);
        return S_OK;
    }
    STDMETHODIMP Fail(BSTR description, LONG hr) override {
        SetErrorRecord(IID_IProbe, u"KvTest.Probe", description);
        return hr;
    }
    STDMETHODIMP get_ReportsErrors(VARIANT_BOOL* on) override {
        *on = reportsErrors_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_ReportsErrors(VARIANT_BOOL on) override {
        reportsErrors_ = on != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_Item(BSTR key, VARIANT* value) override {
        const std::u16string name(key ? key : u"", SysStringLen(key));
        if (name == u"empty")
            return S_OK;
        value->vt = VT_BSTR;
        value->bstrVal = AllocText(u"value of " + name);
        return S_OK;
    }
    STDMETHODIMP Measure(VARIANT* target, LONG* count) override {
        *count = -1;
        if (target->vt == (VT_ARRAY | VT_UI1))
            *count = static_cast<LONG>(target->parray->rgsabound[0].cElements);
        if (target->vt == VT_I4)
            target->lVal *= 2;
        return S_OK;
    }
    STDMETHODIMP Scale(SHORT value, DOUBLE factor, DOUBLE* product) override {
        *product = value * factor;
        return S_OK;
    }
    STDMETHODIMP Show(VARIANT_BOOL flag, DATE when, BSTR* text) override {
        const std::string shown =
            std::string(flag ? "True" : "False") + " " + std::to_string(static_cast<long>(when));
        *text = AllocText(Widen(shown));
        return S_OK;
    }

    STDMETHODIMP FailBare(LONG hr) override { return hr; }

    STDMETHODIMP LiveObjects(LONG* count) override {
        *count = liveProbes;
        return S_OK;
    }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
        return reportsErrors_ && IsEqualIID(riid, IID_IProbe) ? S_OK : S_FALSE;
    }

  private:
    std::u16string greeting_ = u"hello";
    bool reportsErrors_ = true;
};

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return GetClassObject<Probe>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return CanUnloadNow();
}

STDAPI DllRegisterServer(void) {
    return RegisterServer({kProbeScript}, &kProbeLibrary);
}

STDAPI DllUnregisterServer(void) {
    return UnregisterServer({kProbeScript}, &kProbeLibrary);
}
