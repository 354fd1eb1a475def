// SoapToolkit.so as COM loads it: its registration writes the five classes
// under their identifiers and programmatic identifiers, each class is
// created through the registry with the interface its callers ask for, the
// module may unload once they are released, and unregistration removes it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <kvwin/com_ptr.h>
#include <kvwin/soap_toolkit.h>

#include <string>

#include "com_fixture.h"

namespace kvwin::soap {
namespace {

struct ClassCase {
    const char* progId;
    const char* clsidText;
    const CLSID* clsid;
    const IID* iid;
};

const ClassCase kClasses[] = {
    {"MSSOAP.HttpConnector30", "{0AF40C53-9257-11D5-87EA-00B0D0BE6479}", &CLSID_HttpConnector30,
     &IID_ISoapConnector},
    {"MSSOAP.SoapSerializer30", "{B76585B0-9257-11D5-87EA-00B0D0BE6479}", &CLSID_SoapSerializer30,
     &IID_ISoapSerializer},
    {"MSSOAP.DimeComposer30", "{B85E6E71-1493-442F-BC97-B511BE0D5D96}", &CLSID_DimeComposer30,
     &IID_IMessageComposer},
    {"MSSOAP.FileAttachment30", "{90A299F3-26C6-457D-A514-404335109EDD}", &CLSID_FileAttachment30,
     &IID_ISoapAttachment},
    {"MSSOAP.SoapReader30", "{A8D986B6-9257-11D5-87EA-00B0D0BE6479}", &CLSID_SoapReader30,
     &IID_ISoapReader},
};

using Entry = HRESULT (*)();

Entry ModuleEntry(void* module, const char* name) {
    return reinterpret_cast<Entry>(dlsym(module, name));
}

class ToolkitModuleTest : public kvwin::test::ComTest {};

TEST_F(ToolkitModuleTest, RegisteredClassesAreCreatedThroughTheRegistryAndUnregisteredAgain) {
    void* module = dlopen(KV_SOAP_TOOLKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(ModuleEntry(module, "DllRegisterServer")(), S_OK);
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.progId);
        const std::string key = std::string("CLSID\\") + c.clsidText;
        EXPECT_EQ(kvwin::test::ClassesString(key + "\\InprocServer32"), KV_SOAP_TOOLKIT_MODULE);
        EXPECT_EQ(kvwin::test::ClassesString(key + "\\InprocServer32", "ThreadingModel"),
                  "Apartment");
        CLSID fromProgId{};
        const std::u16string progId = kvwin::test::Wide(c.progId);
        ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &fromProgId), S_OK);
        EXPECT_TRUE(IsEqualCLSID(fromProgId, *c.clsid));
        kvwin::com::ComPtr<IUnknown> object;
        ASSERT_EQ(
            CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.OutVoid()),
            S_OK);
        EXPECT_EQ(ModuleEntry(module, "DllCanUnloadNow")(), S_FALSE);
        object.Reset();
        EXPECT_EQ(ModuleEntry(module, "DllCanUnloadNow")(), S_OK);
    }
    ASSERT_EQ(ModuleEntry(module, "DllUnregisterServer")(), S_OK);
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.progId);
        EXPECT_FALSE(kvwin::test::ClassesKeyExists(std::string("CLSID\\") + c.clsidText));
        EXPECT_FALSE(kvwin::test::ClassesKeyExists(c.progId));
        kvwin::com::ComPtr<IUnknown> object;
        EXPECT_EQ(
            CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.OutVoid()),
            REGDB_E_CLASSNOTREG);
    }
    dlclose(module);
}

} // namespace
} // namespace kvwin::soap
