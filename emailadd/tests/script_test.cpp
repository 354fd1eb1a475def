// KVEmailAdd.KVClient driven as scripts drive it: created by its
// programmatic identifier through the registry after kvwin regsvr, every
// member called late-bound by name through kvwin script.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "machine_fixture.h"
#include <kvtest/tool_run.h>

namespace kvemailadd {
namespace {

class ScriptTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        const kvtest::ToolRun run = kvtest::RunTool({KVWIN_EXE, "regsvr", KVEMAILADD_MODULE});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    std::string ScriptPath() const { return root() + "/client.vbs"; }

    kvtest::ToolRun Run(const std::string& script) {
        std::ofstream(ScriptPath(), std::ios::binary) << script;
        return kvtest::RunTool({KVWIN_EXE, "script", ScriptPath()});
    }
};

TEST_F(ScriptTest, EveryPropertyStartsAtItsInitialValueAndReadsBackWhatIsPut) {
    const kvtest::ToolRun run = Run(R"(Set c = CreateObject("KVEmailAdd.KVClient")
WScript.Echo "[" & c.WorkgroupURL & c.AddInterface & c.TempDirectoryForAttachments & "]"
WScript.Echo "[" & c.WindowsUserName & c.WindowsUserPassword & c.ProxyServer & "]"
WScript.Echo "[" & c.ProxyUser & c.ProxyUserPassword & c.SSLClientCertificateName & "]"
WScript.Echo "[" & c.ReturnMessage & c.FaultCode & c.FaultMessage & "]"
WScript.Echo c.UseFieldNames, c.HTTPTimeout, c.HTTPConnectTimeout, c.WindowsAuthenticationType
c.WorkgroupURL = "http://host/wg/"
c.UseFieldNames = 1
c.AddInterface = "Mail"
c.HTTPTimeout = -1
c.HTTPConnectTimeout = 500
c.TempDirectoryForAttachments = "C:\Temp"
c.WindowsAuthenticationType = -7
c.WindowsUserName = "DOMAIN\user"
c.WindowsUserPassword = " p&ss "
c.ProxyServer = "proxy:8080"
c.ProxyUser = "pu"
c.ProxyUserPassword = "pp"
c.SSLClientCertificateName = "LOCAL_MACHINE\My\Cert"
WScript.Echo c.WorkgroupURL, c.UseFieldNames, c.AddInterface, c.HTTPTimeout
WScript.Echo c.HTTPConnectTimeout, c.TempDirectoryForAttachments, c.WindowsAuthenticationType
WScript.Echo c.WindowsUserName, "[" & c.WindowsUserPassword & "]", c.ProxyServer, c.ProxyUser
WScript.Echo c.ProxyUserPassword, c.SSLClientCertificateName
Set d = CreateObject("KVEmailAdd.KVClient")
WScript.Echo "[" & d.WorkgroupURL & "]", d.HTTPTimeout
)");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "[]\n"
                       "[]\n"
                       "[]\n"
                       "[]\n"
                       "False 30000 0 0\n"
                       "http://host/wg/ True Mail -1\n"
                       "500 C:\\Temp -7\n"
                       "DOMAIN\\user [ p&ss ] proxy:8080 pu\n"
                       "pp LOCAL_MACHINE\\My\\Cert\n"
                       "[] 30000\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptTest, EveryBuilderReturnsEmptyAndExecuteReportsTheMissingToolkit) {
    const kvtest::ToolRun run = Run(R"(Set c = CreateObject("KVEmailAdd.KVClient")
c.WorkgroupURL = "http://host/wg"
r = "unset"
r = c.BeginAddRecord() : WScript.Echo "BeginAddRecord", TypeName(r)
r = c.SetAssigneeField("Owner", "ann") : WScript.Echo "SetAssigneeField", TypeName(r)
r = c.SetDateField("Due", "1/2/2027") : WScript.Echo "SetDateField", TypeName(r)
r = c.SetFloatField("Cost", "1.5") : WScript.Echo "SetFloatField", TypeName(r)
r = c.SetIntegerField("Count", "3") : WScript.Echo "SetIntegerField", TypeName(r)
r = c.SetPulldownField("Kind", "Bug") : WScript.Echo "SetPulldownField", TypeName(r)
r = c.SetRelNumField("Build", "1", "2", "3", "4") : WScript.Echo "SetRelNumField", TypeName(r)
r = c.SetReporterField("By", "bob") : WScript.Echo "SetReporterField", TypeName(r)
r = c.SetStatusField("State", "Open") : WScript.Echo "SetStatusField", TypeName(r)
r = c.SetTextField("Title", "A & B") : WScript.Echo "SetTextField", TypeName(r)
r = c.SetTextAreaField("Body", "<p>") : WScript.Echo "SetTextAreaField", TypeName(r)
r = c.SetUrlField("Link", "http://x/?a&b") : WScript.Echo "SetUrlField", TypeName(r)
r = c.SetYesNoField("Urgent", "Yes") : WScript.Echo "SetYesNoField", TypeName(r)
r = c.SetHistoryComment("created") : WScript.Echo "SetHistoryComment", TypeName(r)
r = c.MakeVisibleToGroups("QA;Dev") : WScript.Echo "MakeVisibleToGroups", TypeName(r)
r = c.BeginAddAlert() : WScript.Echo "BeginAddAlert", TypeName(r)
r = c.SetNoAlert() : WScript.Echo "SetNoAlert", TypeName(r)
r = c.SetRelativeAlert("Day", "2", "Before", "Due", "ann", "QA") : WScript.Echo "SetRelativeAlert", TypeName(r)
r = c.SetAbsoluteAlert("1/2/2027", "ann", "QA") : WScript.Echo "SetAbsoluteAlert", TypeName(r)
r = c.SetRepeatAlert("Week", "1", "0") : WScript.Echo "SetRepeatAlert", TypeName(r)
r = c.SetAlertAdditionalInfo("see log") : WScript.Echo "SetAlertAdditionalInfo", TypeName(r)
r = c.EndAddAlert() : WScript.Echo "EndAddAlert", TypeName(r)
r = c.AttachFile("C:\a&b.txt", "log") : WScript.Echo "AttachFile", TypeName(r)
r = c.AttachURL("http://x/", "page") : WScript.Echo "AttachURL", TypeName(r)
r = c.EndAddRecord() : WScript.Echo "EndAddRecord", TypeName(r)
WScript.Echo c.Execute("AddRecord")
WScript.Echo c.FaultCode
WScript.Echo c.FaultMessage
WScript.Echo "[" & c.ReturnMessage & "]"
WScript.Echo c.Execute("addrecord"), c.FaultCode, c.FaultMessage
c.WorkgroupURL = ""
WScript.Echo c.Execute("AddRecord"), c.FaultCode, c.FaultMessage
)");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "BeginAddRecord Empty\n"
                       "SetAssigneeField Empty\n"
                       "SetDateField Empty\n"
                       "SetFloatField Empty\n"
                       "SetIntegerField Empty\n"
                       "SetPulldownField Empty\n"
                       "SetRelNumField Empty\n"
                       "SetReporterField Empty\n"
                       "SetStatusField Empty\n"
                       "SetTextField Empty\n"
                       "SetTextAreaField Empty\n"
                       "SetUrlField Empty\n"
                       "SetYesNoField Empty\n"
                       "SetHistoryComment Empty\n"
                       "MakeVisibleToGroups Empty\n"
                       "BeginAddAlert Empty\n"
                       "SetNoAlert Empty\n"
                       "SetRelativeAlert Empty\n"
                       "SetAbsoluteAlert Empty\n"
                       "SetRepeatAlert Empty\n"
                       "SetAlertAdditionalInfo Empty\n"
                       "EndAddAlert Empty\n"
                       "AttachFile Empty\n"
                       "AttachURL Empty\n"
                       "EndAddRecord Empty\n"
                       "0\n"
                       "KVAPI-3001\n"
                       "RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: "
                       "Class not registered. (0x80040154)\n"
                       "[]\n"
                       "0 KVAPI-1001 Execute: Invalid Command Name 'addrecord'.\n"
                       "0 5 Invalid procedure call or argument\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptTest, AFailingBuilderRaisesTheVisualBasicErrorToTheScript) {
    const kvtest::ToolRun run = Run(R"(Set c = CreateObject("KVEmailAdd.KVClient")
On Error Resume Next
c.SetRepeatAlert "Week", "1", "40000"
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Clear
c.SetRepeatAlert "Week", "1", "-32768.5"
WScript.Echo Err.Number
On Error GoTo 0
c.SetRepeatAlert "Week", "1", "1e9"
WScript.Echo "not reached"
)");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "6 KVEmailAdd.KVClient Overflow\n0\n");
    EXPECT_EQ(run.err, ScriptPath() + "(9, 1) KVEmailAdd.KVClient: Overflow (0x800A0006)\n");
}

} // namespace
} // namespace kvemailadd
