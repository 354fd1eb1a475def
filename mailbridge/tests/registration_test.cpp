// Registration of KVEmailBridge.so by kvwin regsvr: the keys of both
// classes, their programmatic identifiers and the type library, and
// unregistration removing them while the CLSID key itself stays.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using kvwin::test::ReadMachineValue;
using test::BridgeTest;

std::string Text(const std::string& key, const char* name = "") {
    const kvwin::test::ReadResult read =
        ReadMachineValue(("SOFTWARE\\Classes\\" + key).c_str(), name);
    if (read.err != ERROR_SUCCESS)
        return "<" + std::to_string(read.err) + ">";
    std::string text = read.data;
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

struct ClassKeys {
    const char* name;
    const char* clsid;
};

TEST_F(BridgeTest, BothClassesAndTheTypeLibraryAreRegisteredAndRemoved) {
    const ClassKeys classes[] = {{"KVSendMail", "{40489230-77E8-4BCC-B73B-C8856DB0F795}"},
                                 {"KVReadMail", "{A648B29F-3BBD-4F84-8462-2483E1A87124}"}};
    const std::string libid = "{55390AF3-516C-46D0-95BB-3780661CA5BB}";
    for (const ClassKeys& c : classes) {
        SCOPED_TRACE(c.name);
        const std::string progId = std::string("KVEmailBridge.") + c.name;
        const std::string description = std::string(c.name) + " Class";
        const std::string clsidKey = std::string("CLSID\\") + c.clsid;
        EXPECT_EQ(Text(progId + ".1"), description);
        EXPECT_EQ(Text(progId + ".1\\CLSID"), c.clsid);
        EXPECT_EQ(Text(progId), description);
        EXPECT_EQ(Text(progId + "\\CLSID"), c.clsid);
        EXPECT_EQ(Text(progId + "\\CurVer"), progId + ".1");
        EXPECT_EQ(Text(clsidKey), description);
        EXPECT_EQ(Text(clsidKey + "\\ProgID"), progId + ".1");
        EXPECT_EQ(Text(clsidKey + "\\VersionIndependentProgID"), progId);
        EXPECT_EQ(Text(clsidKey + "\\Programmable"), "<2>"); // the key, without a value
        EXPECT_EQ(Text(clsidKey + "\\InprocServer32"), KVEMAILBRIDGE_MODULE);
        EXPECT_EQ(Text(clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Text(clsidKey + "\\TypeLib"), libid);
    }
    EXPECT_EQ(Text("TypeLib\\" + libid + "\\1.0"), "KVEmailBridge 1.0 Type Library");
    EXPECT_EQ(Text("Interface\\{944CAD09-DBF2-415E-A18F-137AA37601D5}"), "IKVSendMail");
    EXPECT_EQ(Text("Interface\\{97051F3E-33B3-4877-8B4E-6D0DF141FC6D}"), "IKVReadMail");

    const test::ToolRun run = test::RunTool({KVWIN_EXE, "regsvr", "/u", KVEMAILBRIDGE_MODULE});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const ClassKeys& c : classes) {
        const std::string progId = std::string("KVEmailBridge.") + c.name;
        EXPECT_EQ(Text(progId + ".1\\CLSID"), "<2>");
        EXPECT_EQ(Text(progId + "\\CLSID"), "<2>");
        EXPECT_EQ(Text(std::string("CLSID\\") + c.clsid + "\\InprocServer32"), "<2>");
    }
    EXPECT_EQ(Text("TypeLib\\" + libid + "\\1.0"), "<2>");
    kvwin::RegKey clsid;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, clsid.out()), ERROR_SUCCESS);
}

TEST_F(BridgeTest, ScriptsBindToTheMethodsByName) {
    const test::ToolRun run = Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail.1\")\n"
                                  "On Error Resume Next\n"
                                  "s.SendMail \"only one\"\n"
                                  "WScript.Echo Err.Number\n"
                                  "Err.Clear\n"
                                  "s.Send\n"
                                  "WScript.Echo Err.Number\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // DISP_E_BADPARAMCOUNT and DISP_E_UNKNOWNNAME, as VBScript reports them.
    EXPECT_EQ(run.out, "-2147352562\n438\n");
}

} // namespace
} // namespace kvmailbridge
