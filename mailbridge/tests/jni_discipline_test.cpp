// The VM's own checks of our JNI use: with -Xcheck:jni (given through
// JAVA_TOOL_OPTIONS, as an administrator would) every path of both classes,
// the failing ones included, runs without a warning, and no Java exception
// is left pending after a method.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;
using test::SendAll;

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
        EXPECT_EQ(run.out, "done\n");
        EXPECT_NE(run.err.find("Picked up JAVA_TOOL_OPTIONS: -Xcheck:jni"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("WARNING in native method"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("FATAL ERROR in native method"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace kvmailbridge
