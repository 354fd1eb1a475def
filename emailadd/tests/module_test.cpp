// KVEmailAdd.so as its callers meet it: registered with kvwin regsvr,
// created by its programmatic identifier through the registry, unloadable
// once its objects are gone, and removed again with kvwin regsvr /u.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <kvwin/com_ptr.h>

#include <string>

#include "emailadd_identity.h"
#include "kv_client.h"
#include "kvclient_interface.h"
#include "machine_fixture.h"
#include "text_helpers.h"
#include <kvtest/com_test.h>
#include <kvtest/tool_run.h>

namespace kvemailadd {
namespace {

using kvtest::Bstr;
using kvwin::com::ComPtr;
using kvwin::test::ReadMachineValue;
using test::Shown;

constexpr const char* kClassKey =
    "SOFTWARE\\Classes\\CLSID\\{A8054B62-586F-47E6-87B9-B08773ED1FFE}";
constexpr const char* kProgIdKey = "SOFTWARE\\Classes\\KVEmailAdd.KVClient";
constexpr const char* kLibraryKey =
    "SOFTWARE\\Classes\\TypeLib\\{1B6AFC8B-1D11-45F4-B42C-24A9C57CD38D}\\1.0";
constexpr const char* kInterfaceKey =
    "SOFTWARE\\Classes\\Interface\\{6B698916-53AE-4E9E-9448-B83DB1074580}";

// REG_SZ data as read back: the text and its terminator.
std::string Sz(const std::string& text) {
    return text + '\0';
}

class ModuleTest : public kvwin::test::MachineTest {
  protected:
    kvtest::ToolRun Regsvr(bool unregister) {
        std::vector<std::string> args = {KVWIN_EXE, "regsvr"};
        if (unregister)
            args.push_back("/u");
        args.push_back(KVEMAILADD_MODULE);
        return kvtest::RunTool(args);
    }
    void Register() {
        const kvtest::ToolRun run = Regsvr(false);
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

TEST_F(ModuleTest, RegistrationWritesTheClassItsIdentifierAndItsTypeLibrary) {
    Register();
    struct Expected {
        std::string key;
        const char* value;
        std::string data;
    };
    const std::string classKey = kClassKey;
    const Expected expected[] = {
        {kProgIdKey, "", Sz("KVEmailAdd.KVClient")},
        {std::string(kProgIdKey) + "\\CLSID", "", Sz("{A8054B62-586F-47E6-87B9-B08773ED1FFE}")},
        {classKey, "", Sz("KVEmailAdd.KVClient")},
        {classKey + "\\ProgID", "", Sz("KVEmailAdd.KVClient")},
        {classKey + "\\InprocServer32", "", Sz(KVEMAILADD_MODULE)},
        {classKey + "\\InprocServer32", "ThreadingModel", Sz("Apartment")},
        {classKey + "\\TypeLib", "", Sz("{1B6AFC8B-1D11-45F4-B42C-24A9C57CD38D}")},
        {kLibraryKey, "", Sz("Korvane add-by-mail client")},
        {kInterfaceKey, "", Sz("_KVClient")},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key + " " + e.value);
        const kvwin::test::ReadResult read = ReadMachineValue(e.key.c_str(), e.value);
        ASSERT_EQ(read.err, ERROR_SUCCESS);
        EXPECT_EQ(read.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(read.data, e.data);
    }
    // There is no version-numbered identifier, and no link to one.
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Classes\\KVEmailAdd.KVClient.1", "").err,
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadMachineValue((std::string(kProgIdKey) + "\\CurVer").c_str(), "").err,
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadMachineValue((classKey + "\\VersionIndependentProgID").c_str(), "").err,
              ERROR_FILE_NOT_FOUND);

    const kvtest::ToolRun run = Regsvr(true);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* key : {kProgIdKey, kClassKey, kLibraryKey, kInterfaceKey}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ReadMachineValue(key, "").err, ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(ModuleTest, CreatedByItsIdentifierTheObjectWorksAndTheModuleCanUnloadAfterwards) {
    Register();
    kvtest::Apartment apartment;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_KVClient);
    ComPtr<IDispatch> object;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.OutVoid()),
        S_OK);
    ComPtr<_KVClient> client;
    ASSERT_EQ(object->QueryInterface(IID__KVClient, client.OutVoid()), S_OK);
    LONG timeout = 0;
    ASSERT_EQ(client->get_HTTPTimeout(&timeout), S_OK);
    EXPECT_EQ(timeout, 30000);

    // COM loaded the module once; the same copy answers here.
    void* module = dlopen(KVEMAILADD_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    client.Reset();
    object.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    // Nothing but the four entry points is exported: KVClient::Execute is in
    // the module, local to it.
    EXPECT_EQ(dlsym(module, "_ZN10kvemailadd8KVClient7ExecuteESt17basic_string_viewIDsSt11char_"
                            "traitsIDsEE"),
              nullptr);
    dlclose(module);
}

TEST_F(ModuleTest, AToolkitClassThatCannotBeCreatedIsReportedWithItsError) {
    Register();
    // The connector's identifier, registered to a server that does not
    // serve it.
    ASSERT_EQ(
        kvwin::test::SetMachineString(
            "SOFTWARE\\Classes\\CLSID\\{0AF40C53-9257-11D5-87EA-00B0D0BE6479}\\InprocServer32", "",
            KVEMAILADD_MODULE),
        ERROR_SUCCESS);
    kvtest::Apartment apartment;
    ComPtr<_KVClient> client;
    ASSERT_EQ(CoCreateInstance(CLSID_KVClient, nullptr, CLSCTX_INPROC_SERVER, IID__KVClient,
                               client.OutVoid()),
              S_OK);
    Bstr address(u"http://h"), command(u"AddRecord");
    ASSERT_EQ(client->put_WorkgroupURL(address.get()), S_OK);
    SHORT outcome = 7;
    ASSERT_EQ(client->Execute(command.get(), &outcome), S_OK);
    EXPECT_EQ(outcome, 0);
    Bstr code, message;
    ASSERT_EQ(client->get_FaultCode(code.out()), S_OK);
    ASSERT_EQ(client->get_FaultMessage(message.out()), S_OK);
    EXPECT_EQ(Shown(code.text()), "KVAPI-3001");
    EXPECT_EQ(Shown(message.text()),
              "RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: " +
                  Shown(kvtest::SystemText(CLASS_E_CLASSNOTAVAILABLE)) + " (0x80040111)");
}

} // namespace
} // namespace kvemailadd
