// KVHelper driven as the web pages drive it: registered with `kvwin regsvr`,
// created by programmatic identifier in `kvwin script` and called late-bound
// by name, failures caught with On Error Resume Next or left unhandled.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <objbase.h>

#include <kvtest/process.h>

#include "machine_fixture.h"
#include "script_fixture.h"

namespace {

using kvhelper::test::HelperScriptTest;
using kvtest::ProcessRequest;
using kvtest::ProcessResult;
using kvtest::RunProcess;
using kvwin::test::SetMachineDword;
using kvwin::test::SetMachineString;
using kvwin::test::SetMachineValue;

constexpr const char* kProductKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

class ScriptTest : public HelperScriptTest {
  protected:
    void SetUp() override {
        HelperScriptTest::SetUp();
        // 1 January 2000 23:30:00 UTC, read in UTC.
        setenv("KVWIN_CLOCK", "946769400", 1);
        setenv("TZ", "UTC0", 1);
    }
    void TearDown() override {
        unsetenv("KVWIN_CLOCK");
        unsetenv("TZ");
        HelperScriptTest::TearDown();
    }
};

std::string CurrentAccount() {
    const passwd* account = getpwuid(geteuid());
    return account ? account->pw_name : "";
}

TEST_F(ScriptTest, EveryMemberAsAPageCallsIt) {
    ASSERT_EQ(SetMachineString(kProductKey, "VersionString", "5.0"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineDword(kProductKey, "Count", 4294967295u), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineValue(kProductKey, "Path", REG_EXPAND_SZ, "%TEMP%", 7), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineDword("SYSTEM\\KvWin\\Version", "PlatformId", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                               "5.2"),
              ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
                               "ServerNT"),
              ERROR_SUCCESS);
    Register();
    const std::string path =
        WriteTestFile("page.vbs", R"vbs(' What the pages call, member by member.
Set helper = CreateObject("KVHelper.Helper")
helper.KVSleep 0
helper.KVSleep -1
WScript.Echo helper.KVRegRead("HKLM", "SOFTWARE\Dalvorn\Korvane\5", "VersionString")
WScript.Echo helper.KVRegRead("HKCU", "software\dalvorn\korvane\5", "Count")
WScript.Echo "[" & helper.KVRegRead("HKLM", "SOFTWARE\Dalvorn\Korvane\5", "Path") & "]"
WScript.Echo helper.KVGetTime("%Y-%m-%d %H:%M", 0, 0, Empty)
WScript.Echo helper.KVGetTime("%H:%M", 3600, 1, CDate("2000-01-01 23:30:00"))
When = CDate("2000-01-01 23:30:00")
WScript.Echo helper.KVGetTime("%d.%m.%Y", -86400, 1, When)
helper.RunShellHidden "C:\Windows\notepad.exe"
Call helper.RunShellHidden("cmd.exe /c del *")
WScript.Echo "[" & helper.KVGetVersionEx & "]"
WScript.Echo helper.KVGetCurrentUserName
Set other = CreateObject("KVHelper.Helper.1")
WScript.Echo other.KVRegRead("HKU", "SOFTWARE\Dalvorn\Korvane\5", "VersionString")
Set other = Nothing

On Error Resume Next
x = helper.KVRegRead("hklm", "SOFTWARE\Dalvorn\Korvane\5", "VersionString")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description
Err.Clear
x = helper.KVRegRead("HKLM", "SOFTWARE\Dalvorn\Missing", "VersionString")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description
Err.Clear
x = helper.KVGetTime("%H", 0, 1, "2000-01-01 23:30:00")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description
Err.Clear
x = helper.KVRegRead("HKLM", "SOFTWARE\Dalvorn\Korvane\5", "Path")
WScript.Echo Err.Number & "|[" & x & "]"
Dim body
helper.ParseAndSaveFile body, "C:\upload", 0, 1252
WScript.Echo Err.Number
Err.Clear
x = helper.GetUploadedFileName
WScript.Echo Err.Number
Err.Clear
x = helper.GetUploadedErrors
WScript.Echo Err.Number
Err.Clear
x = helper.FormFieldValue("title")
WScript.Echo Err.Number
Err.Clear
x = helper.FormFieldCount
WScript.Echo Err.Number
Err.Clear
x = helper.FormFieldKey(0)
WScript.Echo Err.Number
Err.Clear
x = helper.FormFieldValueAt(0)
WScript.Echo Err.Number
Err.Clear
x = helper.KVEncodeString("text")
WScript.Echo Err.Number
Err.Clear
x = helper.KVEncrypt("plain", "key")
WScript.Echo Err.Number
Err.Clear
x = helper.KVDecrypt("00ff", "key")
WScript.Echo Err.Number
Err.Clear
On Error GoTo 0
WScript.Echo "handled"
x = helper.KVRegRead("HKLM", "SOFTWARE\Dalvorn\Missing", "VersionString")
WScript.Echo "not reached"
)vbs");
    ProcessResult run = RunScript(path);
    std::string expected = "5.0\n"
                           "-1\n"
                           "[]\n"
                           "2000-01-01 23:30\n"
                           "00:30\n"
                           "31.12.1999\n"
                           "[Microsoft Windows 2000 Server 5.2 ]\n" +
                           CurrentAccount() + "\n" +
                           "5.0\n"
                           "-2147467259|KVHelper|Invalid Root key. Possible values (HKCU, HKLM, "
                           "HKCR, HKU)\n"
                           "-2147352567|KVHelper|ERR_REG_KEY_OPEN\n"
                           "-2147467259|KVHelper|Invalid Date parameter for KVGetTime\n"
                           "0|[]\n";
    // The upload members: an empty body is refused, the readers answer, a
    // missing field and an index past the end fail.
    expected += "-2147467259\n0\n0\n-2147467259\n0\n-2147467259\n-2147467259\n";
    // KVEncodeString, KVEncrypt and KVDecrypt succeed.
    expected += "0\n0\n0\n";
    expected += "handled\n";
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, path + "(65, 1) KVHelper: ERR_REG_KEY_OPEN (0x80020009)\n");
}

TEST_F(ScriptTest, NotCreatableBeforeRegistration) {
    const std::string path =
        WriteTestFile("page.vbs", "On Error Resume Next\n"
                                  "Set helper = CreateObject(\"KVHelper.Helper\")\n"
                                  "WScript.Echo Err.Number\n"
                                  "WScript.Echo Err.Description\n");
    ProcessResult run = RunScript(path);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output,
              std::to_string(REGDB_E_CLASSNOTREG) + "\nActiveX component can't create object\n");
}

TEST_F(ScriptTest, NotCreatableAfterUnregistration) {
    Register();
    ProcessResult unreg =
        RunProcess(ProcessRequest{.argv = {KVWIN_EXE, "regsvr", "/u", KVHELPER_MODULE}});
    ASSERT_EQ(unreg.exitStatus, 0) << unreg.output << unreg.errors;
    const std::string path =
        WriteTestFile("page.vbs", "Set helper = CreateObject(\"KVHelper.Helper.1\")\n");
    ProcessResult run = RunScript(path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("ActiveX component can't create object"), std::string::npos)
        << run.errors;
}

} // namespace
