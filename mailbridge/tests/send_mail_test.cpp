// KVSendMail with the real VM: the thirteen strings reach Java as they are,
// one Java object serves the object's life, and each way the Java side can
// fail gives its text.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;
using test::SendAll;

TEST_F(BridgeTest, TheThirteenStringsReachJavaUnchangedAndInOrder) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run =
        Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
            "WScript.Echo s.SendMail(\"host\", \"ann@example.com\", \"bob@example.com\", "
            "ChrW(8364) & \" \" & ChrW(&H4E2D) & ChrW(&H6587), \"reply\", \"line1\" & ChrW(10) & "
            "\"line2\", \"C:\\a b.txt\", \"UTF-8\", \"B\", \"yes\", \"LOGIN\", \"cut\" & ChrW(0) "
            "& \"off\", ChrW(&HD83D) & ChrW(&HDE00) & ChrW(255))\n"
            "WScript.Echo s.SendMail(empty, \"\", \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", "
            "\"h\", \"i\", \"j\", \"k\")\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "call 1:[host]4[ann@example.com]15[bob@example.com]15[€ 中文]4[reply]5"
                       "[line1\nline2]11[C:\\a b.txt]10[UTF-8]5[B]1[yes]3[LOGIN]5[cut]3"
                       "[😀ÿ]3\n"
                       "call 2:[]0[]0[a]1[b]1[c]1[d]1[e]1[f]1[g]1[h]1[i]1[j]1[k]1\n");
}

struct SendVariant {
    const char* variant;
    std::string answer;
    const char* described; // on the error output, or nullptr
};

TEST_F(BridgeTest, EachFailureOfTheJavaSideGivesItsText) {
    const SendVariant rows[] = {
        {"missing", "JNIException Occurred in GetMethodID method; KVSendMail.SendMail Not Found; ",
         "java.lang.NoSuchMethodError: SendMail"},
        {"throws", "JNIException Occurred in CallObjectMethod; ",
         "java.lang.IllegalStateException: SendMail fails for x"},
        {"nulls", "", nullptr},
        // No Java constructor or field initialiser runs for the object.
        {"ctorthrows", "sent without construction, ready=null", nullptr},
    };
    for (const SendVariant& row : rows) {
        SCOPED_TRACE(row.variant);
        TearDown();
        SetUp();
        SetRealRuntime();
        SetClassPath(Fixtures(row.variant));
        const test::ToolRun run = Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                      "WScript.Echo \"[\" & " +
                                      SendAll("s", "\"x\"") + " & \"]\"\nWScript.Echo \"[\" & " +
                                      SendAll("s", "\"x\"") + " & \"]\"\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "[" + row.answer + "]\n[" + row.answer + "]\n");
        if (row.described)
            EXPECT_NE(run.err.find(row.described), std::string::npos) << run.err;
    }
}

TEST_F(BridgeTest, ConstructionTextsOfSendMailStayInTheBuffer) {
    SetRealRuntime();
    SetClassPath(Fixtures("ctorthrows"));
    // The KVReadMail there cannot be made, so its GetErrorMsg shows the
    // buffer as it stands.
    const test::ToolRun run = Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "Set t = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Created JVM; JNIException Occurred in Creating Java object KVReadMail; "
                       "KVReadMail Java Object is NOT created; \n"
                       "JVM Exists; \n");
}

TEST_F(BridgeTest, ReleasingOneOfTwoObjectsOfAThreadLeavesTheOtherWorking) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run = Run("Set a = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "Set b = CreateObject(\"KVEmailBridge.KVSendMail.1\")\n"
                                  "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "x = " +
                                  SendAll("b", "\"b\"") +
                                  "\nSet b = Nothing\n"
                                  "Set r2 = CreateObject(\"KVEmailBridge.KVReadMail.1\")\n"
                                  "Set r2 = Nothing\n"
                                  "WScript.Echo " +
                                  SendAll("a", "\"a\"") +
                                  "\nWScript.Echo r.GetErrorMsg()\n"
                                  "WScript.Echo r.GetDebugMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "call 1:[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1[a]1\n"
                       "GetErrorMsg \n"
                       "options=-Djava.compiler=NONE -verbose:jni classpath=" +
                           Fixtures("good") + " attached=1\n");
}

} // namespace
} // namespace kvmailbridge
