// The VM's own checks of our JNI use: with -Xcheck:jni (given through
// JAVA_TOOL_OPTIONS, as an administrator would) every path of both classes,
// the failing ones included, runs without a warning, and no Java exception
// is left pending after a method.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;
using test::SendAll;

// The output without the VM's report of changed signal handlers, which
// -Xcheck:jni also prints when a runtime of the host (a sanitizer's, say)
// installs its own: it says nothing of our JNI use.
std::string WithoutSignalReport(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        const bool report = (line.rfind("Warning: SIG", 0) == 0 &&
                             line.find(" handler modified!") != std::string::npos) ||
                            line == "Signal Handlers:" || line.rfind("   SIG", 0) == 0;
        if (!report)
            kept += line + "\n";
    }
    return kept;
}

TEST_F(BridgeTest, CheckedJniFindsNothingToWarnAbout) {
    const char* const variants[] = {"good", "missing", "throws", "nulls"};
    for (const char* variant : variants) {
        SCOPED_TRACE(variant);
        TearDown();
        SetUp();
        SetRealRuntime();
        SetClassPath(Fixtures(variant));
        environment().variables["JAVA_TOOL_OPTIONS"] = "-Xcheck:jni";
        std::string script = "Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                             "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                             "Set o = CreateObject(\"KVEmailBridge.KVReadMail\")\n";
        for (int i = 0; i < 20; ++i) {
            script += "x = " + SendAll("s", "\"x\"") + "\n";
            script += "x = r.ReadMail(\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", -1, 0, 1, 0)\n";
            script += "x = r.GetMailCount(\"a\", \"3\", \"c\", \"d\", 1)\n";
            for (const char* getter : {"GetErrorMsg", "GetEmailFromAddress", "GetEmailFromLabel",
                                       "GetEmailReplyTo", "GetEmailSentDate", "GetEmailSubject",
                                       "GetEmailBody", "GetEmailAttachmentNames", "GetDebugMsg"})
                script += std::string("x = r.") + getter + "()\n";
        }
        script += "Set o = Nothing\nSet r = Nothing\nSet s = Nothing\nWScript.Echo \"done\"\n";
        const test::ToolRun run = Run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(WithoutSignalReport(run.out), "done\n");
        EXPECT_NE(run.err.find("Picked up JAVA_TOOL_OPTIONS: -Xcheck:jni"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("WARNING in native method"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("FATAL ERROR in native method"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace kvmailbridge
