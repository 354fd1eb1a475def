// Execute as a web page's script runs it: both modules registered with
// kvwin regsvr, KVEmailAdd.KVClient created by its programmatic identifier
// and called late-bound through kvwin script, against the service double;
// and after the toolkit is unregistered, the report that it is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dime_reader.h"
#include "machine_fixture.h"
#include "service_double.h"
#include <kvtest/tool_run.h>

namespace kvemailadd {
namespace {

using namespace kvwin::soap::test;

class SubmissionScriptTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        for (const char* module : {KVEMAILADD_MODULE, KV_SOAP_TOOLKIT_MODULE}) {
            const kvtest::ToolRun run = kvtest::RunTool({KVWIN_EXE, "regsvr", module});
            ASSERT_EQ(run.status, 0) << run.err;
        }
    }
    kvtest::ToolRun Run(const std::string& script) {
        const std::string path = root() + "/submit.vbs";
        std::ofstream(path, std::ios::binary) << script;
        return kvtest::RunTool({KVWIN_EXE, "script", path});
    }
};

TEST_F(SubmissionScriptTest, AScriptSubmitsARecordWithAFileAndReadsTheOutcome) {
    const std::string file = root() + "/note.txt";
    std::ofstream(file, std::ios::binary) << "note body";
    const std::string ok = RequestId("ok"), fault = RequestId("fault");
    const kvtest::ToolRun run =
        Run("Set c = CreateObject(\"KVEmailAdd.KVClient\")\n"
            "c.WorkgroupURL = \"" +
            WorkgroupUrl(ok, "result") +
            "\"\n"
            "c.BeginAddRecord\n"
            "c.SetTextField \"Title\", \"From a script\"\n"
            "c.AttachFile \"" +
            file +
            "\", \"note\"\n"
            "c.EndAddRecord\n"
            "WScript.Echo c.Execute(\"AddRecord\"), \"[\" & c.FaultCode & \"]\"\n"
            "WScript.Echo c.ReturnMessage\n"
            "c.WorkgroupURL = \"" +
            WorkgroupUrl(fault, "fault") +
            "\"\n"
            "WScript.Echo c.Execute(\"AddRecord\"), c.FaultCode\n"
            "WScript.Echo c.FaultMessage, \"[\" & c.ReturnMessage & \"]\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 []\n"
                       "Record 17 added & filed\n"
                       "0 KVAPI-2001\n"
                       "Record & field rejected []\n");
    EXPECT_EQ(run.err, "");
    const DimeReadMessage message = ReadDime(RecordedBody(ok));
    ASSERT_EQ(message.problem, "");
    ASSERT_EQ(message.payloads.size(), 2u);
    EXPECT_NE(message.payloads[0].data.find("From a script"), std::string::npos);
    EXPECT_EQ(message.payloads[1].data, "note body");
    // The second submission sends the file again.
    EXPECT_EQ(ReadDime(RecordedBody(fault)).payloads.size(), 2u);
}

TEST_F(SubmissionScriptTest, OnceTheToolkitIsUnregisteredExecuteReportsItMissing) {
    const kvtest::ToolRun unregister =
        kvtest::RunTool({KVWIN_EXE, "regsvr", "/u", KV_SOAP_TOOLKIT_MODULE});
    ASSERT_EQ(unregister.status, 0) << unregister.err;
    const kvtest::ToolRun run = Run("Set c = CreateObject(\"KVEmailAdd.KVClient\")\n"
                                    "c.WorkgroupURL = \"http://127.0.0.1:1/\"\n"
                                    "WScript.Echo c.Execute(\"AddRecord\"), c.FaultCode\n"
                                    "WScript.Echo c.FaultMessage\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 KVAPI-3001\n"
                       "RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: "
                       "Class not registered. (0x80040154)\n");
}

} // namespace
} // namespace kvemailadd
