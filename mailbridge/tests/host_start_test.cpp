// JavaVmHost::Start as the first mail objects of a process see it: every way
// of not getting a VM, with the texts each leaves, Start run again by every
// new object while it fails, joining a VM, and where the class path comes
// from.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;
using test::kProductKey;
using test::kRuntimeKey;
using test::SendAll;

struct StartFailure {
    const char* name;
    std::optional<std::string> currentVersion; // nullopt: the key has only another value
    bool versionSubkey;
    std::optional<std::string> runtimeLib; // nullopt: the subkey has only another value
    const char* fakeMode;
    std::string texts; // what Start appends
};

class StartFailureTest : public BridgeTest {
  protected:
    void Prepare(const StartFailure& row) {
        ASSERT_EQ(kvwin::test::SetMachineString(kRuntimeKey, "JavaHome", "/nowhere"), 0);
        if (row.currentVersion)
            ASSERT_EQ(
                kvwin::test::SetMachineString(kRuntimeKey, "CurrentVersion", *row.currentVersion),
                0);
        const std::string subkey = std::string(kRuntimeKey) + "\\17";
        if (row.versionSubkey)
            ASSERT_EQ(kvwin::test::SetMachineString(subkey.c_str(), "JavaHome", "/nowhere"), 0);
        if (row.runtimeLib)
            ASSERT_EQ(kvwin::test::SetMachineString(subkey.c_str(), "RuntimeLib", *row.runtimeLib),
                      0);
        if (row.fakeMode)
            environment().variables["KV_FAKE_JVM"] = row.fakeMode;
    }
};

TEST_F(StartFailureTest, EveryFailureLeavesItsTextsAndEveryNewObjectStartsAgain) {
    const std::string missing = root() + "/no-such-runtime.so";
    const StartFailure rows[] = {
        {"version value missing", std::nullopt, false, std::nullopt, nullptr, "; "},
        {"version too long for its buffer", std::string(50, '1'), false, std::nullopt, nullptr,
         "; "},
        {"no version subkey", "17", false, std::nullopt, nullptr, "17; "},
        {"no RuntimeLib", "17", true, std::nullopt, nullptr, "17; ; Unable to Get jvm.dll path; "},
        {"library missing", "17", true, missing, nullptr,
         "17; " + missing + "; Load Jvm dll failed; "},
        {"no JNI_GetCreatedJavaVMs", "17", true, FAKE_JVM_BARE, nullptr,
         std::string("17; ") + FAKE_JVM_BARE + "; GetCreatedJavaVMs ProcAddress Failed; "},
        {"JNI_GetCreatedJavaVMs fails", "17", true, FAKE_JVM_LIST, "fail",
         std::string("17; ") + FAKE_JVM_LIST + "; GetCreatedJavaVMs Failed; "},
        {"no VM and no JNI_CreateJavaVM", "17", true, FAKE_JVM_LIST, nullptr,
         std::string("17; ") + FAKE_JVM_LIST + "; CreateJavaVMProcAddress Failed; "},
        {"JNI_CreateJavaVM fails", "17", true, FAKE_JVM_CREATE, nullptr,
         std::string("17; ") + FAKE_JVM_CREATE + "; CreateJavaVM Failed; "},
        {"the one VM is null", "17", true, FAKE_JVM_LIST, "null",
         std::string("17; ") + FAKE_JVM_LIST + "; Existing JavaVM is NULL; "},
        {"two VMs", "17", true, FAKE_JVM_LIST, "two",
         std::string("17; ") + FAKE_JVM_LIST + "; More than one createdJavaVM; Restart IIS; "},
    };
    for (const StartFailure& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Prepare(row);
        const test::ToolRun run =
            Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                "WScript.Echo " +
                SendAll("s", "\"x\"") + "\nWScript.Echo " + SendAll("s", "\"x\"") +
                "\nSet r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                "WScript.Echo r.GetErrorMsg()\n"
                "WScript.Echo r.GetMailCount(\"a\", \"b\", \"c\", \"d\", 0)\n"
                "WScript.Echo \"[\" & r.GetEmailSubject() & \"]\"\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string first = row.texts + "Create JVM Failed; JVM is NULL";
        EXPECT_EQ(run.out, first + "\n" + first + "JVM is NULL\n" + first + "JVM is NULL" +
                               row.texts + "Unable To Create JVM; \n-1\n[]\n");
    }
}

TEST_F(BridgeTest, WithoutTheRuntimeKeyStartSaysOnlyThatTheRuntimeIsMissing) {
    const test::ToolRun run = Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "WScript.Echo " +
                                  SendAll("s", "\"x\"") + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Unable To Find Sun JRE; Unable To Create JVM; \n"
                       "Unable To Find Sun JRE; Unable To Create JVM; Unable To Find Sun JRE; "
                       "Create JVM Failed; JVM is NULL\n");
}

TEST_F(BridgeTest, AJoinedVmIsKeptAndNoLaterObjectRunsStart) {
    // The stand-in reports one VM that refuses every attach.
    SetRuntime(FAKE_JVM_LIST);
    environment().variables["KV_FAKE_JVM"] = "attach";
    const test::ToolRun run = Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "WScript.Echo " +
                                  SendAll("s", "\"x\"") +
                                  "\nWScript.Echo \"[\" & r.ReadMail(\"a\", \"b\", \"c\", \"d\", "
                                  "\"e\", \"f\", 0, 0, 0, 0) & \"]\", r.GetMailCount(\"a\", \"b\", "
                                  "\"c\", \"d\", 0)\n"
                                  "WScript.Echo r.GetErrorMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("17; ") + FAKE_JVM_LIST +
                           "; Attach Method To JVM Failed; \n"
                           "JVM Exists; Attach Method To JVM Failed; \n"
                           "Unable to instantiate JNI Java object; \n"
                           "[] -1\n"
                           "Unable to instantiate JNI Java object; \n");
}

TEST_F(BridgeTest, ACreatedVmIsReportedByEachClassInItsWay) {
    SetRealRuntime();
    SetClassPath(root());
    const test::ToolRun run = Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\n"
                                  "WScript.Echo r.GetErrorMsg()\n"
                                  "WScript.Echo " +
                                  SendAll("s", "\"x\"") + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "CreateJavaVM Success; JNIException Occurred in Finding Class KVReadMail; "
                       "KVReadMail.class Not Found; \n"
                       "JVM Exists; JNIException Occurred in FindClass;KVSendMail.class Not "
                       "Found; \n"
                       "Unable to instantiate JNI Java object; \n");
    // The failed look-ups were described on the error output.
    EXPECT_NE(run.err.find("NoClassDefFoundError: KVReadMail"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("NoClassDefFoundError: KVSendMail"), std::string::npos) << run.err;
}

TEST_F(BridgeTest, TheVmGetsTheOptionsInOrder) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run = Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                  "WScript.Echo r.GetDebugMsg()\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The VM lists its options without the class path, which it keeps as a
    // property.
    EXPECT_EQ(run.out, "options=-Djava.compiler=NONE -verbose:jni classpath=" + Fixtures("good") +
                           " attached=1\n");
}

struct ClassPathCase {
    const char* name;
    bool productKey;
    std::optional<std::string> jniClassPath;
    DWORD type;
    std::optional<std::string> variable;
    std::string workDir;
    std::string expected;
};

TEST_F(BridgeTest, TheClassPathComesFromTheProductKeyThenClasspathThenTheWorkingFolder) {
    const std::string good = Fixtures("good");
    const std::string longest = good + ":" + std::string(1023 - good.size() - 1, 'x');
    const std::string tooLong = longest + "x";
    const ClassPathCase cases[] = {
        {"product key first", true, good, REG_SZ, "/elsewhere", "", good},
        {"any value type is text", true, good, REG_BINARY, "/elsewhere", "", good},
        {"no product key", false, std::nullopt, REG_SZ, good, "", good},
        {"no JNIClassPath value", true, std::nullopt, REG_SZ, good, "", good},
        {"1023 characters fit", true, longest, REG_SZ, "/elsewhere", "", longest},
        {"1024 characters count as missing", true, tooLong, REG_SZ, good, "", good},
        {"neither: the working folder", false, std::nullopt, REG_SZ, std::nullopt, good, "."},
    };
    for (const ClassPathCase& row : cases) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        SetRealRuntime();
        if (row.productKey)
            ASSERT_EQ(kvwin::test::SetMachineString(kProductKey, "VersionString", "5.0"), 0);
        if (row.jniClassPath) {
            const DWORD size =
                static_cast<DWORD>(row.jniClassPath->size()) + (row.type == REG_SZ ? 1 : 0);
            ASSERT_EQ(kvwin::test::SetMachineValue(kProductKey, "JNIClassPath", row.type,
                                                   row.jniClassPath->c_str(), size),
                      0);
        }
        environment().variables["CLASSPATH"] = row.variable;
        environment().workDir = row.workDir;
        const test::ToolRun run = Run("Set r = CreateObject(\"KVEmailBridge.KVReadMail\")\n"
                                      "WScript.Echo r.GetDebugMsg()\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "options=-Djava.compiler=NONE -verbose:jni classpath=" + row.expected +
                               " attached=1\n");
    }
}

} // namespace
} // namespace kvmailbridge
