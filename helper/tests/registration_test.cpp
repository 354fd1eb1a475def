// KVHelper.so registered and unregistered with `kvwin regsvr` against a fresh
// machine store, and the class activated through the registry as pages do.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <objbase.h>
#include <oleauto.h>
#include <winreg.h>

#include "helper_identity.h"
#include "ihelper.h"
#include <kvtest/com_test.h>
#include <kvtest/process.h>

#include "machine_fixture.h"

namespace {

using kvtest::ProcessRequest;
using kvtest::ProcessResult;
using kvtest::RunProcess;
using kvwin::test::MachineTest;

constexpr const char* kClsidText = "{324BB0EF-19DE-11D5-9136-0050BA8C73D9}";
constexpr const char* kLibIdText = "{324BB0E1-19DE-11D5-9136-0050BA8C73D9}";
constexpr const char* kIidText = "{324BB0EE-19DE-11D5-9136-0050BA8C73D9}";
constexpr const char* kClassKey = "CLSID\\{324BB0EF-19DE-11D5-9136-0050BA8C73D9}";

// A string value below HKEY_CLASSES_ROOT, or nothing.
struct ClassesValue {
    bool keyExists = false;
    bool valueExists = false;
    DWORD type = 0;
    std::string text;
};

ClassesValue ReadClassesValue(const std::string& path, const char* name) {
    ClassesValue v;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return v;
    v.keyExists = true;
    char data[1024] = {};
    DWORD size = sizeof(data) - 1;
    if (RegQueryValueExA(key, name, nullptr, &v.type, reinterpret_cast<BYTE*>(data), &size) ==
        ERROR_SUCCESS) {
        v.valueExists = true;
        v.text = data;
    }
    RegCloseKey(key);
    return v;
}

bool ClassesKeyExists(const std::string& path) {
    return ReadClassesValue(path, "").keyExists;
}

// Registration through the module's own entry points, loaded into the test,
// or through `kvwin regsvr` in a process of its own.
enum class Registrar { kEntryPoints, kTool };

class RegistrationTest : public MachineTest, public ::testing::WithParamInterface<Registrar> {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override {
        CoUninitialize();
        MachineTest::TearDown();
    }

    // Empty on success, else what went wrong.
    std::string Run(bool unregister) {
        const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
        if (GetParam() == Registrar::kEntryPoints) {
            void* module = dlopen(KVHELPER_MODULE, RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr)
                return dlerror();
            auto call = reinterpret_cast<HRESULT (*)()>(dlsym(module, entry));
            HRESULT hr = call ? call() : E_NOTIMPL;
            // The module stays loaded: activation may hold it in its cache.
            return hr == S_OK ? "" : std::string(entry) + " failed";
        }
        std::vector<std::string> args = {KVWIN_EXE, "regsvr"};
        if (unregister)
            args.push_back("/u");
        args.push_back(KVHELPER_MODULE);
        ProcessResult run = RunProcess(ProcessRequest{.argv = args});
        return run.exitStatus == 0 ? "" : run.output + run.errors;
    }
};

// Every key the registration writes, with its default value ("" for an
// empty key's), and the named values beside.
struct ExpectedValue {
    std::string key;
    const char* name;
    std::string text;
};

std::vector<ExpectedValue> ExpectedRegistration() {
    const std::string cls = kClassKey;
    const std::string lib = std::string("TypeLib\\") + kLibIdText;
    const std::string itf = std::string("Interface\\") + kIidText;
    return {
        {"KVHelper.Helper.1", "", "Helper Class"},
        {"KVHelper.Helper.1\\CLSID", "", kClsidText},
        {"KVHelper.Helper", "", "Helper Class"},
        {"KVHelper.Helper\\CLSID", "", kClsidText},
        {"KVHelper.Helper\\CurVer", "", "KVHelper.Helper.1"},
        {cls, "", "Helper Class"},
        {cls + "\\ProgID", "", "KVHelper.Helper.1"},
        {cls + "\\VersionIndependentProgID", "", "KVHelper.Helper"},
        {cls + "\\InprocServer32", "", KVHELPER_MODULE},
        {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cls + "\\TypeLib", "", kLibIdText},
        // The type library, as the registry knows it.
        {lib + "\\1.0", "", "KVHelper 1.0 Type Library"},
        {lib + "\\1.0\\409\\win32", "", KVHELPER_MODULE},
        {itf, "", "IHelper"},
        {itf + "\\TypeLib", "", kLibIdText},
        {itf + "\\TypeLib", "Version", "1.0"},
    };
}

TEST_P(RegistrationTest, RegisterActivateUnregister) {
    CLSID clsid{};
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kvhelper::CLSID_Helper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(FAILED(CLSIDFromProgID(OLESTR("KVHelper.Helper"), &clsid)));

    // A neighbour below CLSID, and a stale subkey that the class key's
    // replacement drops.
    ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Classes\\CLSID\\{00000000-1111-2222-3333-"
                                            "444444444444}",
                                            "", "Neighbour"),
              ERROR_SUCCESS);
    ASSERT_EQ(kvwin::test::SetMachineString(
                  (std::string("SOFTWARE\\Classes\\") + kClassKey + "\\Stale").c_str(), "", "old"),
              ERROR_SUCCESS);

    ASSERT_EQ(Run(false), "");

    for (const ExpectedValue& e : ExpectedRegistration()) {
        SCOPED_TRACE(e.key + " : " + e.name);
        ClassesValue v = ReadClassesValue(e.key, e.name);
        ASSERT_TRUE(v.valueExists);
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(v.text, e.text);
    }
    EXPECT_TRUE(ClassesKeyExists(std::string(kClassKey) + "\\Programmable"));
    EXPECT_FALSE(ClassesKeyExists(std::string(kClassKey) + "\\Stale"));
    EXPECT_TRUE(ClassesKeyExists(std::string("TypeLib\\") + kLibIdText));
    EXPECT_TRUE(ClassesKeyExists(std::string("Interface\\") + kIidText));

    for (const OLECHAR* progId : {OLESTR("KVHelper.Helper"), OLESTR("KVHelper.Helper.1")}) {
        SCOPED_TRACE(std::string(progId, progId + std::char_traits<char16_t>::length(progId)));
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_TRUE(IsEqualCLSID(clsid, kvhelper::CLSID_Helper));
        kvhelper::IHelper* helper = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kvhelper::IID_IHelper,
                                   reinterpret_cast<void**>(&helper)),
                  S_OK);
        ASSERT_NE(helper, nullptr);
        kvtest::Bstr version;
        EXPECT_EQ(helper->get_KVGetVersionEx(version.out()), S_OK);
        EXPECT_EQ(version.text(), u"-1");
        helper->Release();
    }

    ASSERT_EQ(Run(true), "");
    for (const ExpectedValue& e : ExpectedRegistration()) {
        SCOPED_TRACE(e.key);
        EXPECT_FALSE(ClassesKeyExists(e.key));
    }
    EXPECT_FALSE(ClassesKeyExists(std::string(kClassKey) + "\\Programmable"));
    EXPECT_FALSE(ClassesKeyExists(std::string("TypeLib\\") + kLibIdText));
    EXPECT_FALSE(ClassesKeyExists(std::string("Interface\\") + kIidText));
    EXPECT_TRUE(ClassesKeyExists("CLSID"));
    EXPECT_TRUE(ClassesKeyExists("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    EXPECT_TRUE(FAILED(CLSIDFromProgID(OLESTR("KVHelper.Helper"), &clsid)));
}

INSTANTIATE_TEST_SUITE_P(Registrars, RegistrationTest,
                         ::testing::Values(Registrar::kEntryPoints, Registrar::kTool),
                         [](const ::testing::TestParamInfo<Registrar>& info) {
                             return info.param == Registrar::kTool ? "KvwinRegsvr" : "EntryPoints";
                         });

} // namespace
