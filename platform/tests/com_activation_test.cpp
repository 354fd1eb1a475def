// Activation through the registry: ProgIDs (with CurVer), CLSIDs, the
// InprocServer32 module loaded by path, and every way that can fail; error
// info set inside the component is seen by its caller.
#include <gtest/gtest.h>

#include <fstream>

#include <libloaderapi.h>

#include "com_fixture.h"

namespace {

using kvwin::com::ComPtr;

namespace {

// The registry form of a GUID, through the public text function.
std::string GuidText(REFGUID guid) {
    OLECHAR wide[CHARS_IN_GUID];
    if (StringFromGUID2(guid, wide, CHARS_IN_GUID) != CHARS_IN_GUID)
        return {};
    return std::string(wide, wide + CHARS_IN_GUID - 1);
}

} // namespace
using kvwin::test::Bstr;
using kvwin::test::ComTest;
using kvwin::test::Narrow;
using kvwin::test::RegisterProbeByHand;
using kvwin::test::SetClassesString;
using kvwin::test::Wide;

HRESULT ClsidOf(const std::string& progId, CLSID* clsid) {
    const std::u16string wide = Wide(progId);
    return CLSIDFromProgID(wide.c_str(), clsid);
}

HRESULT CreateProbe(const std::string& progId, ComPtr<IProbe>* probe) {
    CLSID clsid{};
    const HRESULT hr = ClsidOf(progId, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IProbe, probe->OutVoid());
}

class Activation : public ComTest {};

TEST_F(Activation, NothingIsFoundBeforeRegistration) {
    CLSID clsid = CLSID_Probe;
    EXPECT_EQ(ClsidOf("KvTest.Probe.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    LPOLESTR progId = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_Probe, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

TEST_F(Activation, CreatesByVersionedAndCurrentVersionProgId) {
    RegisterProbeByHand(KVWIN_TEST_PROBE);
    for (const char* progId : {"KvTest.Probe.1", "KvTest.Probe", "kvtest.PROBE",
                               "{6F1D2A10-3B4C-4D5E-8F60-718293A4B5C6}"}) {
        SCOPED_TRACE(progId);
        CLSID clsid{};
        ASSERT_EQ(ClsidOf(progId, &clsid), S_OK);
        EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Probe));
        ComPtr<IProbe> probe;
        ASSERT_EQ(CreateProbe(progId, &probe), S_OK);
        LONG sum = 0;
        EXPECT_EQ(probe->Add(40, 2, &sum), S_OK);
        EXPECT_EQ(sum, 42);
    }
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_Probe, &progId), S_OK);
    EXPECT_EQ(Narrow(progId, std::char_traits<char16_t>::length(progId)), "KvTest.Probe.1");
    CoTaskMemFree(progId);
}

TEST_F(Activation, ProgIdResolutionTable) {
    const std::string probe = kProbeClsidText;
    SetClassesString("Both\\CLSID", "", probe);
    SetClassesString("Both\\CurVer", "", "Elsewhere");
    SetClassesString("Loop.A\\CurVer", "", "Loop.B");
    SetClassesString("Loop.B\\CurVer", "", "Loop.A");
    SetClassesString("Chain.1\\CLSID", "", probe);
    SetClassesString("Chain.2\\CurVer", "", "Chain.1");
    SetClassesString("Chain\\CurVer", "", "Chain.2");
    SetClassesString("BadClsid\\CLSID", "", "{not-a-guid}");
    SetClassesString("DanglingCurVer\\CurVer", "", "Nowhere.1");
    SetClassesString("Bare", "", "A ProgID key without CLSID or CurVer");
    SetClassesString("Parent\\Child\\CLSID", "", probe);

    struct Case {
        const char* progId;
        HRESULT hr;
    } cases[] = {
        {"Both", S_OK},  // its own CLSID wins over CurVer
        {"Chain", S_OK}, // CurVer followed through two hops
        {"Loop.A", CO_E_CLASSSTRING},
        {"BadClsid", CO_E_CLASSSTRING},
        {"DanglingCurVer", CO_E_CLASSSTRING},
        {"Bare", CO_E_CLASSSTRING},
        {"Missing", CO_E_CLASSSTRING},
        {"", CO_E_CLASSSTRING},
        {"Parent\\Child", CO_E_CLASSSTRING}, // a ProgID is one key name
        {"{6F1D2A10-3B4C-4D5E-8F60-718293A4B5C}", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        CLSID clsid{};
        EXPECT_EQ(ClsidOf(c.progId, &clsid), c.hr);
        EXPECT_TRUE(IsEqualCLSID(clsid, c.hr == S_OK ? CLSID_Probe : CLSID_NULL));
    }
    std::u16string wide = Wide("Both");
    wide[1] = 0x00F6; // not ASCII
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(wide.c_str(), &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
}

TEST_F(Activation, ModuleFailuresHaveTheirOwnResults) {
    const std::string notAModule = root() + "/not_a_module.so";
    std::ofstream(notAModule) << "just text\n";
    // Each case registers a class of its own, so that no module found by
    // an earlier case is reused.
    struct Case {
        const char* label;
        std::string modulePath;
        DWORD context;
        HRESULT hr;
    } cases[] = {
        {"missing file", root() + "/missing.so", CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"folder", root(), CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"not a module", notAModule, CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"no DllGetClassObject", KVWIN_TEST_NO_EXPORT, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"empty path", "", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"local server only", KVWIN_TEST_PROBE, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
        {"a class the module does not serve", KVWIN_TEST_PROBE, CLSCTX_INPROC_SERVER,
         CLASS_E_CLASSNOTAVAILABLE},
    };
    DWORD serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CLSID clsid = {0x11111111, 0x2222, 0x3333, {0, 0, 0, 0, 0, 0, 0, BYTE(++serial)}};
        SetClassesString("CLSID\\" + GuidText(clsid) + "\\InprocServer32", "", c.modulePath);
        IClassFactory* factory = reinterpret_cast<IClassFactory*>(1);
        EXPECT_EQ(CoGetClassObject(clsid, c.context, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)),
                  c.hr);
        EXPECT_EQ(factory, nullptr);
    }
}

TEST_F(Activation, ModulePathWithBackslashesIsAHostPath) {
    std::string path = KVWIN_TEST_PROBE;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    RegisterProbeByHand(path);
    ComPtr<IProbe> probe;
    EXPECT_EQ(CreateProbe("KvTest.Probe", &probe), S_OK);
}

TEST_F(Activation, ModuleIsLoadedOncePerProcess) {
    RegisterProbeByHand(KVWIN_TEST_PROBE);
    ComPtr<IProbe> first;
    ComPtr<IProbe> second;
    ASSERT_EQ(CreateProbe("KvTest.Probe.1", &first), S_OK);
    ASSERT_EQ(CreateProbe("KvTest.Probe", &second), S_OK);
    ComPtr<IProbeCounter> counter;
    ASSERT_EQ(first->QueryInterface(IID_IProbeCounter, counter.OutVoid()), S_OK);
    LONG live = 0;
    EXPECT_EQ(counter->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2); // both objects live in the one loaded copy
    second.Reset();
    EXPECT_EQ(counter->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 1);
}

// A server COM loaded is an entry of the process's one module list: the
// loader gives it back with the same handle and entry point, and freeing
// that handle leaves it loaded, since activation holds a reference of its own.
TEST_F(Activation, ServerIsTheLoadersModule) {
    RegisterProbeByHand(KVWIN_TEST_PROBE);
    ComPtr<IProbe> probe;
    ASSERT_EQ(CreateProbe("KvTest.Probe", &probe), S_OK);
    HMODULE first = LoadLibraryA(KVWIN_TEST_PROBE);
    ASSERT_NE(first, nullptr);
    FARPROC entry = GetProcAddress(first, "DllGetClassObject");
    EXPECT_NE(entry, nullptr);
    EXPECT_TRUE(FreeLibrary(first));
    HMODULE again = LoadLibraryA(KVWIN_TEST_PROBE);
    EXPECT_EQ(again, first);
    EXPECT_EQ(GetProcAddress(again, "DllGetClassObject"), entry);
    EXPECT_TRUE(FreeLibrary(again));
    ComPtr<IProbe> second;
    EXPECT_EQ(CreateProbe("KvTest.Probe", &second), S_OK);
}

TEST_F(Activation, ErrorInfoSetInTheComponentReachesTheCaller) {
    RegisterProbeByHand(KVWIN_TEST_PROBE);
    ComPtr<IProbe> probe;
    ASSERT_EQ(CreateProbe("KvTest.Probe.1", &probe), S_OK);
    Bstr description("the probe failed on purpose");
    EXPECT_EQ(probe->Fail(description.get(), E_FAIL), E_FAIL);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    Bstr text;
    info->GetDescription(text.Out());
    EXPECT_EQ(text.text(), "the probe failed on purpose");
    info->GetSource(text.Out());
    EXPECT_EQ(text.text(), "KvTest.Probe");
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_TRUE(IsEqualGUID(guid, IID_IProbe));
    info->Release();
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
}

} // namespace
