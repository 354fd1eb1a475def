// The string code and the encryption methods driven as the web pages drive
// them: registered with `kvwin regsvr`, created in `kvwin script` and called
// late-bound by name; failures seen through Err or left unhandled; a
// container left by a failed call; a semaphore held by another process; and
// sixteen script processes encrypting and decrypting at once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <handleapi.h>
#include <kvtest/process.h>
#include <kvwin/test_seams.h>
#include <synchapi.h>
#include <wincrypt.h>

#include "child_process.h"
#include "encryption_test_util.h"
#include "machine_fixture.h"
#include "scoped_env.h"
#include "script_fixture.h"
#include "semaphore_test_util.h"

namespace {

using kvhelper::test::ContainerExists;
using kvhelper::test::HelperScriptTest;
using kvhelper::test::kDecryptContainer;
using kvhelper::test::kEncryptContainer;
using kvhelper::test::kEncryptSemaphore;
using kvhelper::test::Observer;
using kvhelper::test::ScopedEnv;
using kvhelper::test::StartSemaphoreHolder;
using kvtest::ProcessRequest;
using kvtest::ProcessResult;
using kvtest::RunProcess;
using kvwin::test::Pipe;
using kvwin::test::WaitChild;

// "Korvane" under the key "Secret", worked out independently.
constexpr const char* kKorvaneUnderSecret = "347320901b5039";

class EncryptionScriptTest : public HelperScriptTest {
  protected:
    EncryptionScriptTest() { scriptTimeoutSeconds_ = 120; }
};

TEST_F(EncryptionScriptTest, MembersAsAPageCallsThem) {
    Register();
    const std::string tooLong(256, 'x');
    const std::string tooManyDigits(512, '0');
    const std::string path = WriteTestFile("page.vbs",
                                           R"vbs(' The string code and the encryption members.
Set helper = CreateObject("KVHelper.Helper")
WScript.Echo helper.KVEncodeString("ABC")
WScript.Echo helper.KVEncodeString("abc")
WScript.Echo "[" & helper.KVEncodeString("") & "]"
WScript.Echo "[" & helper.KVEncodeString(Empty) & "]"
secret = helper.KVEncrypt("Korvane", "Secret")
WScript.Echo secret
WScript.Echo helper.KVDecrypt(secret, "SECRET")
WScript.Echo helper.KVEncrypt("Korvane", "")
WScript.Echo helper.KVEncrypt("Korvane", Empty)
WScript.Echo helper.KVDecrypt("4142", "Secret")
WScript.Echo "[" & helper.KVDecrypt("4", "Secret") & "]"
WScript.Echo "[" & helper.KVEncrypt("", "Secret") & "]"
On Error Resume Next
x = helper.KVEncrypt(")vbs" + tooLong + R"vbs(", "Secret")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description & "|[" & x & "]"
Err.Clear
On Error GoTo 0
x = helper.KVDecrypt(")vbs" + tooManyDigits + R"vbs(", "Secret")
WScript.Echo "not reached"
)vbs");
    ProcessResult run = RunScript(path);
    EXPECT_EQ(run.output, std::string("oYzepxdJAF\n"
                                      "oYzepxdJAF\n"
                                      "[]\n"
                                      "[]\n") +
                              kKorvaneUnderSecret +
                              "\n"
                              "Korvane\n"
                              "49fa08546dc871\n"
                              "49fa08546dc871\n"
                              ">^\n"
                              "[]\n"
                              "[]\n"
                              "-2147352567|KVHelper.Helper.1|Error during KVEncrypt. The plain "
                              "text holds more than 255 bytes.|[]\n");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, path + "(20, 1) KVHelper.Helper.1: Error during KVDecrypt. The encrypted "
                                 "text holds more than 510 digits. (0x80020009)\n");
}

TEST_F(EncryptionScriptTest, FailedCallLeavesTheContainerForTheNext) {
    Register();
    const std::string path =
        WriteTestFile("page.vbs", R"vbs(Set helper = CreateObject("KVHelper.Helper")
On Error Resume Next
x = helper.KVEncrypt("Korvane", "Secret")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description & "|[" & x & "]"
)vbs");
    {
        ScopedEnv fail(kvwin::kCryptFailEnv, "CryptEncrypt");
        ProcessResult run = RunScript(path);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output,
                  "-2147352567|KVHelper.Helper.1|Error 80090020 during CryptEncrypt|[]\n");
    }
    EXPECT_TRUE(ContainerExists(kEncryptContainer));
    {
        // Creating a container would fail: the call must open the one left.
        ScopedEnv fail(kvwin::kCryptFailEnv, "CryptAcquireContextA.NEWKEYSET");
        ProcessResult run = RunScript(path);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output, std::string("0|||[") + kKorvaneUnderSecret + "]\n");
    }
    EXPECT_FALSE(ContainerExists(kEncryptContainer));
}

TEST_F(EncryptionScriptTest, SemaphoreHeldByAnotherProcess) {
    Register();
    Pipe held, done;
    pid_t holder = StartSemaphoreHolder(kEncryptSemaphore, held, done);
    ASSERT_EQ(held.Receive(), 'x');
    Observer observer(kEncryptSemaphore);
    ASSERT_TRUE(observer.valid());

    const std::string path = WriteTestFile("page.vbs",
                                           R"vbs(Set helper = CreateObject("KVHelper.Helper")
On Error Resume Next
x = helper.KVEncrypt("Korvane", "Secret")
WScript.Echo Err.Number & "|" & Err.Source & "|" & Err.Description & "|[" & x & "]"
Err.Clear
WScript.Echo helper.KVDecrypt(")vbs" + std::string(kKorvaneUnderSecret) +
                                               R"vbs(", "Secret")
)vbs");
    {
        // The 60000 ms wait, cut short.
        ScopedEnv shortWait(kvwin::kMaxWaitEnv, "100");
        ProcessResult run = RunScript(path);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output,
                  "-2147352567|KVHelper.Helper.1|Error during KVClaimSemaphore.Time out "
                  "interval has elapased.|[]\n"
                  "Korvane\n");
    }
    // The count is still the holder's.
    EXPECT_FALSE(observer.CountIsFree());
    done.Send();
    EXPECT_EQ(WaitChild(holder), 0);
    EXPECT_TRUE(observer.CountIsFree());

    ProcessResult run = RunScript(path);
    EXPECT_EQ(run.output, std::string("0|||[") + kKorvaneUnderSecret + "]\nKorvane\n");
}

TEST_F(EncryptionScriptTest, SixteenProcessesAtOnce) {
    Register();
    constexpr int kProcesses = 16;
    constexpr int kRounds = 4;
    std::vector<std::string> paths, expected;
    for (int p = 0; p < kProcesses; ++p) {
        std::string script = "Set helper = CreateObject(\"KVHelper.Helper\")\n";
        std::string output;
        for (int round = 0; round < kRounds; ++round) {
            const std::string text =
                "process " + std::to_string(p) + " round " + std::to_string(round);
            const std::string key = "Key " + std::to_string(p);
            script += "e = helper.KVEncrypt(\"" + text + "\", \"" + key + "\")\n";
            script += "WScript.Echo helper.KVDecrypt(e, \"" + key + "\")\n";
            script += "WScript.Echo helper.KVEncrypt(\"Korvane\", \"secret\")\n";
            output += text + "\n" + kKorvaneUnderSecret + "\n";
        }
        paths.push_back(WriteTestFile("page" + std::to_string(p) + ".vbs", script));
        expected.push_back(output);
    }
    std::vector<ProcessResult> runs(kProcesses);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProcesses; ++p)
        threads.emplace_back([&, p] { runs[p] = RunScript(paths[p]); });
    for (std::thread& thread : threads)
        thread.join();
    for (int p = 0; p < kProcesses; ++p) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(runs[p].timedOut);
        EXPECT_EQ(runs[p].exitStatus, 0) << runs[p].errors;
        EXPECT_EQ(runs[p].output, expected[p]);
    }
    EXPECT_FALSE(ContainerExists(kEncryptContainer));
    EXPECT_FALSE(ContainerExists(kDecryptContainer));
}

} // namespace
