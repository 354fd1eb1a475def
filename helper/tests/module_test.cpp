// KVHelper.so loaded into the process as COM loads it: its exports, the
// class factory and the module's lock count, aggregation, the interfaces of
// a Helper object and its late-bound members.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <objbase.h>
#include <oleauto.h>

#include "helper_identity.h"
#include "ihelper.h"
#include "machine_fixture.h"
#include <kvtest/com_test.h>

namespace {

using kvtest::Bstr;
using kvwin::test::MachineTest;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

class ModuleTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        module_ = dlopen(KVHELPER_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        getClassObject_ = reinterpret_cast<GetClassObjectFn>(dlsym(module_, "DllGetClassObject"));
        canUnloadNow_ = reinterpret_cast<CanUnloadNowFn>(dlsym(module_, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnloadNow_, nullptr);
        ASSERT_EQ(getClassObject_(kvhelper::CLSID_Helper, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory_)),
                  S_OK);
        SetErrorInfo(0, nullptr);
    }
    void TearDown() override {
        if (factory_)
            factory_->Release();
        SetErrorInfo(0, nullptr);
        // The module stays loaded: the platform's module cache may hold it.
        MachineTest::TearDown();
    }

    kvhelper::IHelper* NewHelper() {
        kvhelper::IHelper* helper = nullptr;
        EXPECT_EQ(factory_->CreateInstance(nullptr, kvhelper::IID_IHelper,
                                           reinterpret_cast<void**>(&helper)),
                  S_OK);
        return helper;
    }

    void* module_ = nullptr;
    GetClassObjectFn getClassObject_ = nullptr;
    CanUnloadNowFn canUnloadNow_ = nullptr;
    IClassFactory* factory_ = nullptr;
};

TEST_F(ModuleTest, ExportsOnlyTheEntryPoints) {
    for (const char* name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(dlsym(module_, name), nullptr);
    }
    // The module's own code and data stay inside it.
    for (const char* name : {"_ZN8kvhelper19kRegistrationScriptE", "_ZN8kvhelper11ReportErrorEPKc",
                             "_ZN8kvhelper19kIHelperDescriptionE"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dlsym(module_, name), nullptr);
    }
}

TEST_F(ModuleTest, FactoryOfHelperOnly) {
    IClassFactory* other = reinterpret_cast<IClassFactory*>(0x1);
    EXPECT_EQ(
        getClassObject_(kvhelper::IID_IHelper, IID_IClassFactory, reinterpret_cast<void**>(&other)),
        CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(ModuleTest, UnloadOnlyWithoutObjectsOrLocks) {
    EXPECT_EQ(canUnloadNow_(), S_OK); // a factory alone does not hold the module
    kvhelper::IHelper* first = NewHelper();
    kvhelper::IHelper* second = NewHelper();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    first->Release();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    second->Release();
    EXPECT_EQ(canUnloadNow_(), S_OK);
    EXPECT_EQ(factory_->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    EXPECT_EQ(factory_->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleTest, InterfacesOfTheObject) {
    kvhelper::IHelper* helper = NewHelper();
    ASSERT_NE(helper, nullptr);
    struct {
        const char* label;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IDispatch", &IID_IDispatch, S_OK},
        {"IHelper", &kvhelper::IID_IHelper, S_OK},
        {"ISupportErrorInfo", &IID_ISupportErrorInfo, S_OK},
        {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
        {"IErrorInfo", &IID_IErrorInfo, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IUnknown* found = nullptr;
        EXPECT_EQ(helper->QueryInterface(*c.iid, reinterpret_cast<void**>(&found)), c.expected);
        EXPECT_EQ(found != nullptr, c.expected == S_OK);
        if (found)
            found->Release();
    }
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(helper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(static_cast<IDispatch*>(helper), dispatch); // the dual interface's own IDispatch
    dispatch->Release();

    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(helper->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
              S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kvhelper::IID_IHelper), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kvhelper::CLSID_Helper), S_FALSE);
    support->Release();
    helper->Release();
}

// An outer object that counts the references its inner object passes on.
class Outer final : public IUnknown {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        ++queries;
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    IUnknown* inner = nullptr;
    ULONG refs = 1;
    int queries = 0;
};

TEST_F(ModuleTest, AggregatedThroughItsOwnUnknown) {
    Outer outer;
    void* refused = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory_->CreateInstance(&outer, kvhelper::IID_IHelper, &refused),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    ASSERT_EQ(
        factory_->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
        S_OK);
    ASSERT_NE(outer.inner, nullptr);
    kvhelper::IHelper* helper = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(kvhelper::IID_IHelper, reinterpret_cast<void**>(&helper)),
              S_OK);
    EXPECT_EQ(outer.refs, 2u); // the interface's reference is the outer object's
    IUnknown* viaHelper = nullptr;
    EXPECT_EQ(helper->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaHelper)), S_OK);
    EXPECT_EQ(viaHelper, &outer);
    EXPECT_EQ(outer.queries, 1);
    viaHelper->Release();
    helper->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    outer.inner->Release();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleTest, MembersByNameInDispidOrder) {
    kvhelper::IHelper* helper = NewHelper();
    ASSERT_NE(helper, nullptr);
    const char16_t* names[] = {u"KVSleep",
                               u"KVRegRead",
                               u"KVGetTime",
                               u"RunShellHidden",
                               u"KVGetVersionEx",
                               u"ParseAndSaveFile",
                               u"GetUploadedFileName",
                               u"GetUploadedErrors",
                               u"FormFieldValue",
                               u"FormFieldCount",
                               u"FormFieldKey",
                               u"FormFieldValueAt",
                               u"KVGetCurrentUserName",
                               u"KVEncodeString",
                               u"KVEncrypt",
                               u"KVDecrypt"};
    for (DISPID expected = 1; expected <= 16; ++expected) {
        std::u16string name = names[expected - 1];
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        for (std::u16string spelling : {name, std::u16string(name.size(), u'\0')}) {
            if (spelling[0] == u'\0') // the same name in lower case
                for (size_t i = 0; i < name.size(); ++i)
                    spelling[i] = name[i] >= u'A' && name[i] <= u'Z' ? name[i] + 32 : name[i];
            LPOLESTR text = spelling.data();
            DISPID id = 0;
            EXPECT_EQ(helper->GetIDsOfNames(IID_NULL, &text, 1, 0x409, &id), S_OK);
            EXPECT_EQ(id, expected);
        }
    }
    std::u16string unknown = u"KVSleepy";
    LPOLESTR text = unknown.data();
    DISPID id = 0;
    EXPECT_EQ(helper->GetIDsOfNames(IID_NULL, &text, 1, 0x409, &id), DISP_E_UNKNOWNNAME);
    helper->Release();
}

// One late-bound call; rgvarg is filled last argument first.
struct Call {
    HRESULT hr;
    VARIANT result;
    EXCEPINFO excep;
};

Call Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args) {
    Call call{};
    VariantInit(&call.result);
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    UINT argErr = 0;
    call.hr =
        object->Invoke(id, IID_NULL, 0x409, flags, &params, &call.result, &call.excep, &argErr);
    return call;
}

VARIANT Text(BSTR text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = text;
    return v;
}

TEST_F(ModuleTest, LateBoundFailuresCarryTheRecord) {
    kvhelper::IHelper* helper = NewHelper();
    ASSERT_NE(helper, nullptr);
    Bstr badRoot(u"hklm"), key(u"SOFTWARE"), value(u"Missing");
    // KVRegRead(strRoot, strKey, strValueName): last argument first.
    Call call = Invoke(helper, kvhelper::kDispKVRegRead, DISPATCH_PROPERTYGET,
                       {Text(value.get()), Text(key.get()), Text(badRoot.get())});
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.excep.scode, E_FAIL);
    EXPECT_EQ(std::u16string(call.excep.bstrSource ? call.excep.bstrSource : u""), u"KVHelper");
    EXPECT_EQ(std::u16string(call.excep.bstrDescription ? call.excep.bstrDescription : u""),
              u"Invalid Root key. Possible values (HKCU, HKLM, HKCR, HKU)");
    SysFreeString(call.excep.bstrSource);
    SysFreeString(call.excep.bstrDescription);
    SysFreeString(call.excep.bstrHelpFile);

    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 5;
    Call outside = Invoke(helper, kvhelper::kDispFormFieldKey, DISPATCH_PROPERTYGET, {index});
    EXPECT_EQ(outside.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(outside.excep.scode, E_FAIL);
    EXPECT_EQ(std::u16string(outside.excep.bstrDescription ? outside.excep.bstrDescription : u""),
              u"Invalid Index to retrieve key");
    SysFreeString(outside.excep.bstrSource);
    SysFreeString(outside.excep.bstrDescription);
    SysFreeString(outside.excep.bstrHelpFile);

    Bstr file(u"C:\\Windows\\notepad.exe");
    Call shell = Invoke(helper, kvhelper::kDispRunShellHidden, DISPATCH_METHOD, {Text(file.get())});
    EXPECT_EQ(shell.hr, S_OK);
    EXPECT_EQ(V_VT(&shell.result), VT_EMPTY);
    helper->Release();
}

// Objects on two request threads at once: each thread's failures leave
// their records on that thread only.
TEST_F(ModuleTest, ThreadsKeepTheirOwnRecords) {
    std::atomic<int> wrong{0};
    auto worker = [&](const char16_t* root, const char16_t* key, HRESULT expected,
                      const char16_t* description) {
        if (FAILED(CoInitialize(nullptr))) {
            ++wrong;
            return;
        }
        IClassFactory* factory = nullptr;
        kvhelper::IHelper* helper = nullptr;
        if (getClassObject_(kvhelper::CLSID_Helper, IID_IClassFactory,
                            reinterpret_cast<void**>(&factory)) != S_OK ||
            factory->CreateInstance(nullptr, kvhelper::IID_IHelper,
                                    reinterpret_cast<void**>(&helper)) != S_OK) {
            ++wrong;
        } else {
            Bstr rootName(root), keyName(key), valueName(u"Value");
            for (int i = 0; i < 50; ++i) {
                Bstr result;
                if (helper->get_KVRegRead(rootName.get(), keyName.get(), valueName.get(),
                                          result.out()) != expected ||
                    kvtest::TakeErrorRecord().description != description)
                    ++wrong;
            }
            helper->Release();
        }
        if (factory)
            factory->Release();
        CoUninitialize();
    };
    std::thread first(worker, u"hklm", u"SOFTWARE", E_FAIL,
                      u"Invalid Root key. Possible values (HKCU, HKLM, HKCR, HKU)");
    std::thread second(worker, u"HKLM", u"SOFTWARE\\Missing", DISP_E_EXCEPTION,
                       u"ERR_REG_KEY_OPEN");
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

} // namespace
