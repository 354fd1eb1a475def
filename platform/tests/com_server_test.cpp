// The COM server framework, through the probe component as scripts use a
// component: self-registration and its exact keys, the module's lock count,
// aggregation, the interface table, and late-bound calls by name with
// coercion, [out, retval] results, property get and put, and error info
// turned into EXCEPINFO.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <vector>

#include <kvwin/error_record.h>
#include <kvwin/registrar.h>
#include <olectl.h>

#include "com_fixture.h"

namespace {

using kvwin::com::ComPtr;
using kvwin::test::Bstr;
using kvwin::test::ClassesKeyExists;
using kvwin::test::ComTest;
using kvwin::test::DumpClasses;
using kvwin::test::Narrow;
using kvwin::test::RegistryDump;
using kvwin::test::SetClassesString;
using kvwin::test::Variant;
using kvwin::test::Wide;

// The probe module's exports, from the copy that activation loads too.
struct ProbeModule {
    ProbeModule() {
        handle = dlopen(KVWIN_TEST_PROBE, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
    }
    ~ProbeModule() {
        if (handle)
            dlclose(handle);
    }
    HRESULT Call(const char* name) const {
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(handle, name));
        return entry ? entry() : E_UNEXPECTED;
    }
    HRESULT Register() const { return Call("DllRegisterServer"); }
    HRESULT Unregister() const { return Call("DllUnregisterServer"); }
    HRESULT CanUnloadNow() const { return Call("DllCanUnloadNow"); }
    void* handle = nullptr;
};

std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
}

class ComServer : public ComTest {
  protected:
    void CreateProbe(ComPtr<IProbe>* probe) {
        ASSERT_EQ(module_.Register(), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"KvTest.Probe", &clsid), S_OK);
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IProbe, probe->OutVoid()),
            S_OK);
    }
    ProbeModule module_;
};

TEST_F(ComServer, RegistrationWritesTheClassAndLibraryKeysAndUnregistrationRemovesThem) {
    SetClassesString("CLSID\\{99999999-0000-0000-0000-000000000000}", "", "another class");
    SetClassesString("TypeLib\\" + std::string(kProbeLibidText) + "\\2.0", "", "a later version");
    const RegistryDump before = DumpClasses();
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"KvTest.Probe", &clsid), CO_E_CLASSSTRING);

    ASSERT_EQ(module_.Register(), S_OK);
    const std::string modulePath = RealPath(KVWIN_TEST_PROBE);
    const std::string folder = modulePath.substr(0, modulePath.rfind('/'));
    const std::string cls = std::string("CLSID\\") + kProbeClsidText;
    const std::string lib = std::string("TypeLib\\") + kProbeLibidText;
    const std::string itf = std::string("Interface\\") + kProbeIidText;
    RegistryDump expected = before;
    expected.insert({
        {"KvTest.Probe.1", ""},
        {"KvTest.Probe.1 : ", "SZ Probe Class"},
        {"KvTest.Probe.1\\CLSID", ""},
        {"KvTest.Probe.1\\CLSID : ", std::string("SZ ") + kProbeClsidText},
        {"KvTest.Probe", ""},
        {"KvTest.Probe : ", "SZ Probe Class"},
        {"KvTest.Probe\\CLSID", ""},
        {"KvTest.Probe\\CLSID : ", std::string("SZ ") + kProbeClsidText},
        {"KvTest.Probe\\CurVer", ""},
        {"KvTest.Probe\\CurVer : ", "SZ KvTest.Probe.1"},
        {cls, ""},
        {cls + " : ", "SZ Probe's Class"},
        {cls + "\\ProgID", ""},
        {cls + "\\ProgID : ", "SZ KvTest.Probe.1"},
        {cls + "\\VersionIndependentProgID", ""},
        {cls + "\\VersionIndependentProgID : ", "SZ KvTest.Probe"},
        {cls + "\\Programmable", ""},
        {cls + "\\InprocServer32", ""},
        {cls + "\\InprocServer32 : ", "SZ " + modulePath},
        {cls + "\\InprocServer32 : ThreadingModel", "SZ Apartment"},
        {cls + "\\TypeLib", ""},
        {cls + "\\TypeLib : ", std::string("SZ ") + kProbeLibidText},
        {lib + "\\1.0", ""},
        {lib + "\\1.0 : ", "SZ Probe 1.0 Type Library"},
        {lib + "\\1.0\\0", ""},
        {lib + "\\1.0\\0\\win32", ""},
        {lib + "\\1.0\\0\\win32 : ", "SZ " + modulePath},
        {lib + "\\1.0\\FLAGS", ""},
        {lib + "\\1.0\\FLAGS : ", "SZ 0"},
        {lib + "\\1.0\\HELPDIR", ""},
        {lib + "\\1.0\\HELPDIR : ", "SZ " + folder},
        {"Interface", ""},
        {itf, ""},
        {itf + " : ", "SZ IProbe"},
        {itf + "\\ProxyStubClsid32", ""},
        {itf + "\\ProxyStubClsid32 : ", "SZ {00020424-0000-0000-C000-000000000046}"},
        {itf + "\\TypeLib", ""},
        {itf + "\\TypeLib : ", std::string("SZ ") + kProbeLibidText},
        {itf + "\\TypeLib : Version", "SZ 1.0"},
    });
    EXPECT_EQ(DumpClasses(), expected);
    // Registering again gives the same keys.
    ASSERT_EQ(module_.Register(), S_OK);
    EXPECT_EQ(DumpClasses(), expected);

    for (const char16_t* progId : {u"KvTest.Probe", u"KvTest.Probe.1"}) {
        ComPtr<IDispatch> object;
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.OutVoid()),
            S_OK);
    }

    ASSERT_EQ(module_.Unregister(), S_OK);
    RegistryDump after = before;
    after["Interface"] = ""; // the NoRemove roots of the library's keys stay
    EXPECT_EQ(DumpClasses(), after);
    EXPECT_TRUE(ClassesKeyExists("CLSID"));
    EXPECT_EQ(CLSIDFromProgID(u"KvTest.Probe", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&clsid)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(ComServer, LibraryKeyGoesWithItsLastVersion) {
    ASSERT_EQ(module_.Register(), S_OK);
    EXPECT_TRUE(ClassesKeyExists(std::string("TypeLib\\") + kProbeLibidText + "\\1.0"));
    ASSERT_EQ(module_.Unregister(), S_OK);
    EXPECT_FALSE(ClassesKeyExists(std::string("TypeLib\\") + kProbeLibidText));
    EXPECT_TRUE(ClassesKeyExists("TypeLib"));
}

TEST_F(ComServer, RegistrationInAReadOnlyStoreFails) {
    SetClassesString("Existing", "", "x");
    const RegistryDump before = DumpClasses();
    ASSERT_EQ(chmod(store().c_str(), 0555), 0);
    EXPECT_EQ(module_.Register(), E_ACCESSDENIED);
    EXPECT_EQ(DumpClasses(), before);
}

TEST_F(ComServer, CanUnloadOnlyWithoutObjectsAndServerLocks) {
    ASSERT_EQ(module_.Register(), S_OK);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Probe, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.OutVoid()),
              S_OK);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK); // a factory alone keeps nothing
    ComPtr<IProbe> first;
    ComPtr<IProbe> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IProbe, first.OutVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IProbe, second.OutVoid()), S_OK);
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    first.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    second.Reset();
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(ComServer, InterfaceTableHandsOutEachBaseWithOneIdentity) {
    ComPtr<IProbe> probe;
    CreateProbe(&probe);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(probe->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK);
    for (const IID* iid :
         {&IID_IProbe, &IID_IDispatch, &IID_IProbeCounter, &IID_ISupportErrorInfo, &IID_IUnknown}) {
        ComPtr<IUnknown> itf;
        ASSERT_EQ(probe->QueryInterface(*iid, itf.OutVoid()), S_OK);
        ComPtr<IUnknown> back;
        ASSERT_EQ(itf->QueryInterface(IID_IUnknown, back.OutVoid()), S_OK);
        EXPECT_EQ(back.Get(), identity.Get());
    }
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(probe->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(probe.Get()));
    ComPtr<IProbeCounter> counter;
    ASSERT_EQ(probe->QueryInterface(IID_IProbeCounter, counter.OutVoid()), S_OK);
    LONG live = 0;
    EXPECT_EQ(counter->LiveObjects(&live), S_OK); // a working base, not just a pointer
    EXPECT_EQ(live, 1);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(probe->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(probe->QueryInterface(IID_IProbe, nullptr), E_POINTER);
}

// An outer object that aggregates the probe and exposes its IProbe (and
// IDispatch) as its own, but not IProbeCounter.
class Outer final : public IUnknown {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(riid, IID_IProbe) || IsEqualIID(riid, IID_IDispatch))
            return inner->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 1;
    IUnknown* inner = nullptr;
};

TEST_F(ComServer, AggregatedObjectDelegatesToItsOuterUnknown) {
    ASSERT_EQ(module_.Register(), S_OK);
    Outer outer;
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Probe, &outer, CLSCTX_INPROC_SERVER, IID_IProbe, &refused),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);

    ASSERT_EQ(CoCreateInstance(CLSID_Probe, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    EXPECT_EQ(outer.refs, 1u);
    IProbe* probe = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IProbe, reinterpret_cast<void**>(&probe)), S_OK);
    EXPECT_EQ(outer.refs, 2u); // the inner object counted the outer one
    IUnknown* identity = nullptr;
    ASSERT_EQ(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    identity->Release();
    void* counter = reinterpret_cast<void*>(1);
    EXPECT_EQ(probe->QueryInterface(IID_IProbeCounter, &counter), E_NOINTERFACE);
    LONG sum = 0;
    EXPECT_EQ(probe->Add(1, 2, &sum), S_OK);
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(probe->AddRef(), 3u);
    probe->Release();
    probe->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
    // The inner unknown still serves what the object has.
    IProbeCounter* own = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IProbeCounter, reinterpret_cast<void**>(&own)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    own->Release();
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

// Arguments of a late-bound call in the order they are written; rgvarg
// receives them last first. Every VARIANT here is the test's to free.
class CallArgs {
  public:
    CallArgs() = default;
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;
    ~CallArgs() {
        for (VARIANT& v : args_)
            VariantClear(&v);
    }
    CallArgs& I4(LONG value) {
        VARIANT& v = Add();
        v.vt = VT_I4;
        v.lVal = value;
        return *this;
    }
    CallArgs& R8(DOUBLE value) {
        VARIANT& v = Add();
        v.vt = VT_R8;
        v.dblVal = value;
        return *this;
    }
    CallArgs& Date(DATE value) {
        VARIANT& v = Add();
        v.vt = VT_DATE;
        v.date = value;
        return *this;
    }
    CallArgs& Str(const std::string& text) {
        VARIANT& v = Add();
        const std::u16string wide = Wide(text);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        return *this;
    }
    CallArgs& Ref(VARIANT* target) {
        VARIANT& v = Add();
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = target;
        return *this;
    }
    CallArgs& RefI4(LONG* target) {
        VARIANT& v = Add();
        v.vt = VT_BYREF | VT_I4;
        v.plVal = target;
        return *this;
    }
    CallArgs& Array(SAFEARRAY* array) {
        VARIANT& v = Add();
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = array;
        return *this;
    }
    DISPPARAMS Params() {
        reversed_.assign(args_.rbegin(), args_.rend());
        return DISPPARAMS{reversed_.data(), nullptr, static_cast<UINT>(reversed_.size()), 0};
    }

  private:
    VARIANT& Add() {
        args_.emplace_back();
        VariantInit(&args_.back());
        return args_.back();
    }
    std::vector<VARIANT> args_;
    std::vector<VARIANT> reversed_; // bitwise views of args_
};

class LateBound : public ComServer {
  protected:
    void SetUp() override {
        ComServer::SetUp();
        ComPtr<IProbe> probe;
        CreateProbe(&probe);
        ASSERT_TRUE(probe);
        ASSERT_EQ(probe->QueryInterface(IID_IDispatch, dispatch_.OutVoid()), S_OK);
    }
    void TearDown() override {
        dispatch_.Reset();
        ComServer::TearDown();
    }

    DISPID IdOf(const char* name) {
        std::u16string wide = Wide(name);
        LPOLESTR names[] = {wide.data()};
        DISPID id = 12345;
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK) << name;
        return id;
    }

    // Invokes by name; the result, EXCEPINFO and argument error stay here.
    HRESULT Invoke(const char* name, WORD flags, CallArgs& args, bool namedPut = false) {
        VariantClear(result_.get());
        ClearException();
        argErr_ = 999;
        DISPPARAMS params = args.Params();
        DISPID putId = DISPID_PROPERTYPUT;
        if (namedPut) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        return dispatch_->Invoke(IdOf(name), IID_NULL, 0x409, flags, &params, result_.get(),
                                 &excep_, &argErr_);
    }

    void ClearException() {
        SysFreeString(excep_.bstrSource);
        SysFreeString(excep_.bstrDescription);
        SysFreeString(excep_.bstrHelpFile);
        std::memset(&excep_, 0, sizeof(excep_));
    }

    std::string ResultText() {
        return result_->vt == VT_BSTR ? Narrow(result_->bstrVal) : "<not a string>";
    }

    ComPtr<IDispatch> dispatch_;
    Variant result_;
    EXCEPINFO excep_{};
    UINT argErr_ = 0;

  public:
    ~LateBound() override { ClearException(); }
};

TEST_F(LateBound, NamesIgnoreAsciiCase) {
    struct Case {
        const char* name;
        DISPID id;
    } cases[] = {{"Add", 1},      {"add", 1},  {"ADD", 1},  {"greeting", 2},
                 {"GreetinG", 2}, {"ITEM", 6}, {"scale", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdOf(c.name), c.id);
    }
    for (const char* unknown : {"Nope", "Ad", "Addd", ""}) {
        SCOPED_TRACE(unknown);
        std::u16string wide = Wide(unknown);
        LPOLESTR names[] = {wide.data()};
        DISPID id = 12345;
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(id, DISPID_UNKNOWN);
    }
    std::u16string folded = u"\u0041dd"; // plain "Add"
    std::u16string accented = u"\u00C0dd";
    LPOLESTR names[] = {accented.data(), folded.data()};
    DISPID ids[2] = {7, 7};
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    // A member with a parameter name: the member is found, the name is not.
    LPOLESTR withParam[] = {folded.data(), folded.data()};
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, withParam, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_IProbe, withParam, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
    UINT count = 9;
    EXPECT_EQ(dispatch_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_TRUE(FAILED(dispatch_->GetTypeInfo(0, 0, &info)));
    EXPECT_EQ(info, nullptr);
}

TEST_F(LateBound, ArgumentsAreConvertedToTheDeclaredTypesInOrder) {
    LONG byRef = 3;
    Variant inner;
    inner->vt = VT_I2;
    inner->iVal = 4;
    struct Case {
        const char* label;
        std::function<void(CallArgs&)> fill;
        double product;
    } cases[] = {
        {"I4 and R8", [](CallArgs& a) { a.I4(3).R8(2.5); }, 7.5},
        {"texts", [](CallArgs& a) { a.Str("3").Str("2.5"); }, 7.5},
        {"by reference", [&](CallArgs& a) { a.RefI4(&byRef).R8(0.5); }, 1.5},
        {"by reference to a VARIANT", [&](CallArgs& a) { a.Ref(inner.get()).I4(-2); }, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallArgs args;
        c.fill(args);
        ASSERT_EQ(Invoke("Scale", DISPATCH_METHOD, args), S_OK);
        ASSERT_EQ(result_->vt, VT_R8);
        EXPECT_DOUBLE_EQ(result_->dblVal, c.product);
    }
    EXPECT_EQ(byRef, 3); // an input by reference stays the caller's
}

TEST_F(LateBound, ArgumentThatDoesNotConvertIsATypeMismatchAtItsPosition) {
    struct Case {
        const char* label;
        std::function<void(CallArgs&)> fill;
        UINT position; // in rgvarg, last argument first
    } cases[] = {
        {"text for the first", [](CallArgs& a) { a.Str("three").R8(1); }, 1},
        {"text for the last", [](CallArgs& a) { a.I4(1).Str("x"); }, 0},
        {"too large for 16 bits", [](CallArgs& a) { a.I4(100000).R8(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallArgs args;
        c.fill(args);
        EXPECT_EQ(Invoke("Scale", DISPATCH_METHOD, args), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(argErr_, c.position);
        EXPECT_EQ(result_->vt, VT_EMPTY);
    }
}

TEST_F(LateBound, CallKindsCountsAndNamedArguments) {
    struct Case {
        const char* label;
        const char* member;
        WORD flags;
        int argCount;
        HRESULT hr;
    } cases[] = {
        {"method", "Add", DISPATCH_METHOD, 2, S_OK},
        {"method as VBScript calls it", "Add", DISPATCH_METHOD | DISPATCH_PROPERTYGET, 2, S_OK},
        {"method as a property get", "Add", DISPATCH_PROPERTYGET, 2, DISP_E_MEMBERNOTFOUND},
        {"method as a property put", "Add", DISPATCH_PROPERTYPUT, 2, DISP_E_MEMBERNOTFOUND},
        {"too few", "Add", DISPATCH_METHOD, 1, DISP_E_BADPARAMCOUNT},
        {"too many", "Add", DISPATCH_METHOD, 3, DISP_E_BADPARAMCOUNT},
        {"property get", "Greeting", DISPATCH_PROPERTYGET, 0, S_OK},
        {"property get as VBScript calls it", "Greeting", DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0,
         S_OK},
        {"property get as a method", "Greeting", DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
        {"property get with an argument", "Greeting", DISPATCH_PROPERTYGET, 1,
         DISP_E_BADPARAMCOUNT},
        {"no kind at all", "Add", 0, 2, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallArgs args;
        for (int i = 0; i < c.argCount; ++i)
            args.I4(i + 1);
        EXPECT_EQ(Invoke(c.member, c.flags, args), c.hr);
    }

    CallArgs args;
    args.I4(1).I4(2);
    DISPPARAMS params = args.Params();
    DISPID named[] = {0};
    params.rgdispidNamedArgs = named;
    params.cNamedArgs = 1;
    EXPECT_EQ(
        dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
    params.cNamedArgs = 0;
    EXPECT_EQ(
        dispatch_->Invoke(77, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        dispatch_->Invoke(1, IID_IProbe, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(
        dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
        E_INVALIDARG);
}

TEST_F(LateBound, PropertyPutThenGet) {
    CallArgs none;
    ASSERT_EQ(Invoke("Greeting", DISPATCH_PROPERTYGET, none), S_OK);
    EXPECT_EQ(ResultText(), "hello");

    struct Case {
        const char* label;
        std::function<void(CallArgs&)> fill;
        bool named;
        const char* expected;
    } cases[] = {
        {"text, named as a put", [](CallArgs& a) { a.Str("Hi there"); }, true, "Hi there"},
        {"number converted to text", [](CallArgs& a) { a.I4(42); }, true, "42"},
        {"without the named argument", [](CallArgs& a) { a.Str("plain"); }, false, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallArgs value;
        c.fill(value);
        ASSERT_EQ(Invoke("Greeting", DISPATCH_PROPERTYPUT, value, c.named), S_OK);
        EXPECT_EQ(result_->vt, VT_EMPTY);
        ASSERT_EQ(Invoke("Greeting", DISPATCH_PROPERTYGET, none), S_OK);
        EXPECT_EQ(ResultText(), c.expected);
    }

    CallArgs value;
    value.Str("x");
    DISPPARAMS params = value.Params();
    DISPID wrongName = 3;
    params.rgdispidNamedArgs = &wrongName;
    params.cNamedArgs = 1;
    EXPECT_EQ(
        dispatch_->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
}

TEST_F(LateBound, RetvalResultsOfEachType) {
    CallArgs add;
    add.I4(40).I4(2);
    ASSERT_EQ(Invoke("Add", DISPATCH_METHOD, add), S_OK);
    EXPECT_EQ(result_->vt, VT_I4);
    EXPECT_EQ(result_->lVal, 42);

    CallArgs none;
    ASSERT_EQ(Invoke("ReportsErrors", DISPATCH_PROPERTYGET, none), S_OK);
    EXPECT_EQ(result_->vt, VT_BOOL);
    EXPECT_EQ(result_->boolVal, VARIANT_TRUE);

    CallArgs key;
    key.Str("colour");
    ASSERT_EQ(Invoke("Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, key), S_OK);
    EXPECT_EQ(ResultText(), "value of colour");
    CallArgs empty;
    empty.Str("empty");
    ASSERT_EQ(Invoke("Item", DISPATCH_PROPERTYGET, empty), S_OK);
    EXPECT_EQ(result_->vt, VT_EMPTY);

    CallArgs show;
    show.I4(1).R8(36526.75);
    ASSERT_EQ(Invoke("Show", DISPATCH_METHOD, show), S_OK);
    EXPECT_EQ(ResultText(), "True 36526");

    // Without a place for the result, it is freed (the sanitizer build
    // checks that nothing leaks).
    CallArgs again;
    again.Str("colour");
    DISPPARAMS params = again.Params();
    EXPECT_EQ(
        dispatch_->Invoke(6, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, nullptr, nullptr, nullptr),
        S_OK);
}

TEST_F(LateBound, VariantParametersArriveAsTheyAre) {
    LONG number = 5;
    Variant date;
    date->vt = VT_DATE;
    date->date = 1.5;
    struct Case {
        const char* label;
        std::function<void(CallArgs&)> fill;
        const char* described;
    } cases[] = {
        {"a date stays a date", [](CallArgs& a) { a.Date(2.0); }, "7"},
        {"a string", [](CallArgs& a) { a.Str("abc"); }, "8:abc"},
        {"a reference to a VARIANT is followed", [&](CallArgs& a) { a.Ref(date.get()); }, "7"},
        {"other references stay references", [&](CallArgs& a) { a.RefI4(&number); }, "16387"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallArgs args;
        c.fill(args);
        ASSERT_EQ(Invoke("Describe", DISPATCH_METHOD, args), S_OK);
        EXPECT_EQ(ResultText(), c.described);
    }
}

TEST_F(LateBound, VariantPointerParameterReachesTheCallersVariant) {
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 5);
    ASSERT_NE(bytes, nullptr);
    CallArgs byValue;
    byValue.Array(bytes); // freed with the arguments
    ASSERT_EQ(Invoke("Measure", DISPATCH_METHOD, byValue), S_OK);
    EXPECT_EQ(result_->lVal, 5);

    Variant variable;
    variable->vt = VT_I4;
    variable->lVal = 21;
    CallArgs byRef;
    byRef.Ref(variable.get());
    ASSERT_EQ(Invoke("Measure", DISPATCH_METHOD, byRef), S_OK);
    EXPECT_EQ(result_->lVal, -1);
    EXPECT_EQ(variable->lVal, 42); // the method changed the caller's own VARIANT
}

TEST_F(LateBound, FailingMethodBecomesAnExceptionWithTheErrorInfo) {
    CallArgs args;
    args.Str("the probe failed").I4(E_FAIL);
    ASSERT_EQ(Invoke("Fail", DISPATCH_METHOD, args), DISP_E_EXCEPTION);
    EXPECT_EQ(excep_.scode, E_FAIL);
    EXPECT_EQ(excep_.wCode, 0);
    EXPECT_EQ(Narrow(excep_.bstrSource), "KvTest.Probe");
    EXPECT_EQ(Narrow(excep_.bstrDescription), "the probe failed");
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE); // taken over into EXCEPINFO

    CallArgs dispException;
    dispException.Str("text").I4(DISP_E_EXCEPTION);
    ASSERT_EQ(Invoke("Fail", DISPATCH_METHOD, dispException), DISP_E_EXCEPTION);
    EXPECT_EQ(excep_.scode, DISP_E_EXCEPTION);
    EXPECT_EQ(Narrow(excep_.bstrDescription), "text");
}

TEST_F(LateBound, ErrorInfoLeftByAnEarlierCallIsNotThisCallsDescription) {
    ASSERT_EQ(kvwin::com::SetErrorRecord(IID_IProbe, u"Earlier", u"stale"), S_OK);
    CallArgs args;
    args.I4(E_FAIL);
    ASSERT_EQ(Invoke("FailBare", DISPATCH_METHOD, args), DISP_E_EXCEPTION);
    EXPECT_EQ(excep_.scode, E_FAIL);
    EXPECT_EQ(SysStringLen(excep_.bstrSource), 0u);
    EXPECT_EQ(SysStringLen(excep_.bstrDescription), 0u);
}

TEST_F(LateBound, WithoutErrorInfoSupportOnlyTheHresultIsReported) {
    CallArgs put;
    put.I4(0);
    ASSERT_EQ(Invoke("ReportsErrors", DISPATCH_PROPERTYPUT, put, true), S_OK);
    CallArgs args;
    args.Str("not reported").I4(E_NOTIMPL);
    ASSERT_EQ(Invoke("Fail", DISPATCH_METHOD, args), DISP_E_EXCEPTION);
    EXPECT_EQ(excep_.scode, E_NOTIMPL);
    EXPECT_EQ(SysStringLen(excep_.bstrDescription), 0u);
    EXPECT_EQ(SysStringLen(excep_.bstrSource), 0u);
    // The record the method left is not the caller's business here.
    SetErrorInfo(0, nullptr);
}

TEST_F(LateBound, WithoutExcepinfoTheMethodsHresultComesBack) {
    CallArgs args;
    args.Str("x").I4(E_ACCESSDENIED);
    DISPPARAMS params = args.Params();
    EXPECT_EQ(
        dispatch_->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        E_ACCESSDENIED);
    SetErrorInfo(0, nullptr);
}

} // namespace
