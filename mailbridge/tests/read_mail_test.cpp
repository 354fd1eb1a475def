// KVReadMail with the real VM: ReadMail and GetMailCount hand their inputs
// to Java unchanged, the nine getters answer from the Java object, and every
// failure of the Java side leaves its texts. An observer object (one whose
// Java object could not be made) reads BridgeMessages as it stands.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;

const char* const kGetters[] = {"GetErrorMsg",     "GetEmailFromAddress",    "GetEmailFromLabel",
                                "GetEmailReplyTo", "GetEmailSentDate",       "GetEmailSubject",
                                "GetEmailBody",    "GetEmailAttachmentNames"};

TEST_F(BridgeTest, ReadMailHandsItsInputsAndFlagsToJavaAndTheGettersAnswerFromThem) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    std::string script = "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                         "WScript.Echo r.ReadMail(\"wg\", \"POP3\", ChrW(&H4E2D), empty, "
                         "\"p\" & ChrW(0) & \"q\", \"C:\\att\", -1, 1, 0, True)\n";
    for (const char* getter : kGetters)
        script += std::string("WScript.Echo r.") + getter + "()\n";
    script += "WScript.Echo r.ReadMail(\"\", \"\", \"\", \"\", \"\", \"\", False, -128, 127, 0)\n";
    const test::ToolRun run = Run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string recorded = "[wg]2[POP3]4[中]1[]0[p]1[C:\\att]6 true/false true/false "
                                 "false/true true/false";
    std::string expected = "read " + recorded + "\n";
    for (const char* getter : kGetters)
        expected += std::string(getter) + " " + recorded + "\n";
    expected += "read []0[]0[]0[]0[]0[]0 false/true true/false true/false false/true\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(BridgeTest, GetMailCountPassesJavasNumberUnchanged) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run =
        Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
            "WScript.Echo r.GetMailCount(\"IMAP\", \"0\", \"u\", \"p\", 0)\n"
            "WScript.Echo r.GetMailCount(\"IMAP\", \"-7\", \"u\", \"p\", 0)\n"
            "WScript.Echo r.GetMailCount(\"IMAP\", \"-1\", \"u\", \"p\", 0)\n"
            "WScript.Echo r.GetMailCount(\"IMAP\", \"2147483647\", \"u\", \"p\", 0)\n"
            "WScript.Echo r.GetMailCount(\"IMAP\", \"-2147483648\", empty, \"p\", -1)\n"
            "WScript.Echo r.GetErrorMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\n-7\n-1\n2147483647\n-2147483648\n"
                       "GetErrorMsg count [IMAP][-2147483648][][p] true/false\n");
}

struct GetterTexts {
    const char* getter;
    const char* notFound;
    const char* failed;
    const char* exception;
};

const GetterTexts kGetterTexts[] = {
    {"GetErrorMsg", "KVReadMail.GetErrorMsg Not Found; ", "Java GetErrorMsg Method Failed; ",
     "JNIException Occurred in executing GetErrorMsg Method; "},
    {"GetEmailFromAddress", "KVReadMail.GetEmailFromAddress Not Found; ",
     "Java GetEmailFromAddress Method Failed; ",
     "JNIException Occurred in executing GetEmailFromAddress Method; "},
    {"GetEmailFromLabel", "KVReadMail.GetEmailFromLabel Not Found; ",
     "Java GetEmailFromLabel Method Failed; ",
     "JNIException Occurred in GetEmailFromLabel method; "},
    {"GetEmailReplyTo", "KVReadMail.GetEmailReplyTo Not Found; ",
     "Java GetEmailReplyTo Method Failed; ",
     "JNIException Occurred in executing GetEmailReplyTo method; "},
    {"GetEmailSentDate", "KVReadMail.GetEmailSentDate Not Found; ",
     "Java GetEmailSentDate Method Failed; ",
     "JNIException Occurred in executing GetEmailSentDate method; "},
    {"GetEmailSubject", "KVReadMail.GetEmailSubject Not Found; ",
     "Java GetEmailSubject Method Failed; ",
     "JNIException Occurred in executing GetEmailSubject method; "},
    {"GetEmailBody", "KVReadMail.GetEmailBody Not Found; ", "Java GetEmailBody Method Failed; ",
     "JNIException Occurred in executing GetEmailBody method; "},
    {"GetEmailAttachmentNames", "KVReadMail.GetEmailAttachmentNames Not Found; ",
     "Java GetEmailAttachmentNames Method Failed; ",
     "JNIException Occurred in executing GetEmailAttachmentNames method; "},
    {"GetDebugMsg", "KVReadMail.GetDebugMsg Not Found; ", "Java GetDebugMsg Method Failed; ",
     "JNIException Occurred in executing GetDebugMsg method; "},
};

enum class Variant { Missing, Nulls, Throws };

// What the getter returns, then what the observer reads in BridgeMessages.
std::string GetterOutcome(const GetterTexts& texts, Variant variant) {
    const std::string lookup = "JNIException Occurred in GetMethodID; ";
    std::string left;
    switch (variant) {
    case Variant::Missing:
        left = lookup + texts.notFound;
        break;
    case Variant::Nulls:
        left = texts.failed;
        break;
    case Variant::Throws:
        left = std::string(texts.exception) + texts.failed;
        break;
    }
    // GetErrorMsg returns its own texts; the others return nothing.
    const bool own = std::string(texts.getter) == "GetErrorMsg";
    return "[" + (own ? left : std::string()) + "]" + left;
}

struct ReadVariant {
    const char* folder;
    Variant variant;
    std::string readMail;  // left by ReadMail
    std::string mailCount; // GetMailCount's result and what it left
    const char* described;
};

TEST_F(BridgeTest, EveryFailureOfTheJavaSideLeavesItsTexts) {
    const ReadVariant rows[] = {
        {"missing", Variant::Missing,
         "JNIException Occurred in GetMethodID; KVReadMail.ReadMail Not Found; ",
         "-1 JNIException Occurred in GetMethodID; KVReadMail.GetMailCount Not Found; ", nullptr},
        {"nulls", Variant::Nulls, "ReadMail Java Method Execution Failed; ", "-1 ", nullptr},
        {"throws", Variant::Throws,
         "JNIException Occurred while calling Java method; ReadMail Java Method Execution "
         "Failed; ",
         "-1 JNIException Occurred in executing GetMailCount method; ",
         "java.lang.IllegalStateException: GetEmailAttachmentNames"},
    };
    for (const ReadVariant& row : rows) {
        SCOPED_TRACE(row.folder);
        TearDown();
        SetUp();
        SetRealRuntime();
        SetClassPath(Fixtures(row.folder));
        std::string script = "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                             "Set o = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                             "WScript.Echo \"[\" & r.ReadMail(\"a\", \"b\", \"c\", \"d\", \"e\", "
                             "\"f\", 0, 0, 0, 0) & \"]\" & o.GetErrorMsg()\n"
                             "WScript.Echo r.GetMailCount(\"a\", \"-1\", \"c\", \"d\", 0), "
                             "o.GetErrorMsg()\n";
        for (const GetterTexts& texts : kGetterTexts)
            script += std::string("WScript.Echo \"[\" & r.") + texts.getter +
                      "() & \"]\" & o.GetErrorMsg()\n";
        const test::ToolRun run = Run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string expected = "[]" + row.readMail + "\n" + row.mailCount + "\n";
        for (const GetterTexts& texts : kGetterTexts)
            expected += GetterOutcome(texts, row.variant) + "\n";
        EXPECT_EQ(run.out, expected);
        if (row.described)
            EXPECT_NE(run.err.find(row.described), std::string::npos) << run.err;
    }
}

TEST_F(BridgeTest, WithoutAJavaObjectEveryMethodReturnsAtOnce) {
    const char* const rows[][2] = {
        {"", "Created JVM; JNIException Occurred in FindClass;KVSendMail.class Not Found; "
             "JNIException Occurred in Finding Class KVReadMail; KVReadMail.class Not Found; "},
        {"noctor", "Created JVM; JNIException Occurred in FindClass;KVSendMail.class Not Found; "
                   "JNIException Occurred in Creating Java object KVReadMail; KVReadMail Java "
                   "Object is NOT created; "},
        {"ctorthrows", "Created JVM; JNIException Occurred in Creating Java object KVReadMail; "
                       "KVReadMail Java Object is NOT created; "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        TearDown();
        SetUp();
        SetRealRuntime();
        SetClassPath(*row[0] ? Fixtures(row[0]) : root());
        std::string script = "Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                             "Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                             "WScript.Echo \"[\" & r.ReadMail(\"a\", \"b\", \"c\", \"d\", \"e\", "
                             "\"f\", 0, 0, 0, 0) & \"]\", r.GetMailCount(\"a\", \"1\", \"c\", "
                             "\"d\", 0)\n";
        for (const GetterTexts& texts : kGetterTexts)
            script += std::string("WScript.Echo \"[\" & r.") + texts.getter + "() & \"]\"\n";
        const test::ToolRun run = Run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string expected = "[] -1\n";
        for (const GetterTexts& texts : kGetterTexts)
            expected += std::string("[") +
                        (std::string(texts.getter) == "GetErrorMsg" ? row[1] : "") + "]\n";
        EXPECT_EQ(run.out, expected);
    }
}

TEST_F(BridgeTest, AfterAFailedReadMailGetErrorMsgReturnsOnlyJavasText) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run =
        Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
            "WScript.Echo r.GetMailCount(\"a\", \"not a number\", \"c\", \"d\", 0)\n"
            "WScript.Echo r.GetErrorMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "-1\nGetErrorMsg count [a][not a number][c][d] false/true\n");
    EXPECT_NE(run.err.find("java.lang.NumberFormatException"), std::string::npos) << run.err;
}

} // namespace
} // namespace kvmailbridge
