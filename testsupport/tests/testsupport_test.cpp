// The test support library: child runs give back status, signal, output and
// error apart, feed large input while reading large output, use exactly the
// environment and folder given, and end when the child does even if a
// program it started keeps the output open; temporary folders go with
// everything in them; the machine store variable comes back as it was; a
// captured stream gives back every byte.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <kvtest/capture.h>
#include <kvtest/machine_store.h>
#include <kvtest/process.h>
#include <kvtest/temp_dir.h>

namespace {

using kvtest::ProcessRequest;
using kvtest::ProcessResult;
using kvtest::RunProcess;

ProcessResult Shell(const std::string& script, const std::string& input = "") {
    ProcessRequest request;
    request.argv = {"/bin/sh", "-c", script};
    request.input = input;
    return RunProcess(request);
}

TEST(ProcessTest, StatusSignalAndStreamsComeBackApart) {
    struct Row {
        const char* script;
        int exitStatus;
        int termSignal;
        const char* output;
        const char* errors;
    };
    const Row rows[] = {
        {"echo out; echo err >&2; exit 3", 3, 0, "out\n", "err\n"},
        {"exit 255", 255, 0, "", ""},
        {"printf partial; kill -TERM $$", 128 + SIGTERM, SIGTERM, "partial", ""},
        {"exec /kv/no/such/program", 127, 0, "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ProcessResult run = Shell(row.script);
        EXPECT_EQ(run.exitStatus, row.exitStatus);
        EXPECT_EQ(run.termSignal, row.termSignal);
        EXPECT_EQ(run.output, row.output);
        if (row.errors != nullptr)
            EXPECT_EQ(run.errors, row.errors);
        EXPECT_FALSE(run.timedOut);
    }
    ProcessRequest missing;
    missing.argv = {"/kv/no/such/program"};
    EXPECT_EQ(RunProcess(missing).exitStatus, 127);
}

TEST(ProcessTest, LargeInputAndOutputFlowTogether) {
    // More than any pipe holds, both ways at once.
    std::string input;
    for (int i = 0; input.size() < 3 * 1024 * 1024; ++i)
        input += "line " + std::to_string(i) + "\n";
    ProcessResult echoed = Shell("cat; cat /dev/null >&2", input);
    EXPECT_EQ(echoed.exitStatus, 0);
    EXPECT_EQ(echoed.output, input);

    // A child that reads nothing and exits does not stop the caller.
    ProcessResult ignoring = Shell("exit 0", input);
    EXPECT_EQ(ignoring.exitStatus, 0);
}

TEST(ProcessTest, EnvironmentFolderAndFilesAreTheGivenOnes) {
    kvtest::TempDir dir("kvtest-process");
    ASSERT_TRUE(kvtest::WriteFile(dir / "in.txt", "from a file\n"));
    ProcessRequest request;
    request.argv = {"sh", "-c", "pwd; echo \"[$KV_ONE][$HOME]\"; cat; echo err >&2"};
    request.environment = std::vector<std::string>{"KV_ONE=1", "PATH=/usr/bin:/bin"};
    request.workingDir = dir.Path();
    request.inputFile = dir / "in.txt";
    request.errorFile = dir / "err.txt";
    ProcessResult run = RunProcess(request);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, dir.Path() + "\n[1][]\nfrom a file\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(kvtest::ReadFile(dir / "err.txt"), "err\n");

    request.outputFile = dir / "out.txt";
    run = RunProcess(request);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(kvtest::ReadFile(dir / "out.txt"), dir.Path() + "\n[1][]\nfrom a file\n");
}

TEST(ProcessTest, EndsWithTheChildWhileAProgramItStartedHoldsTheOutput) {
    // The sleeper keeps standard output open; the run must not wait for it.
    ProcessResult run = Shell("sleep 1000 & echo $!");
    ASSERT_EQ(run.exitStatus, 0);
    const int sleeper = std::atoi(run.output.c_str());
    ASSERT_GT(sleeper, 0);
    kill(sleeper, SIGKILL);
}

TEST(ProcessTest, TheOutputCallbackCanActOnTheRunningChild) {
    ProcessRequest request;
    request.argv = {"/bin/sh", "-c", "echo ready; exec sleep 1000"};
    std::vector<std::string> seen;
    int stoppedPid = 0;
    request.onOutput = [&](int pid, const std::string& output) {
        seen.push_back(output);
        stoppedPid = pid;
        kill(pid, SIGTERM);
    };
    ProcessResult run = RunProcess(request);
    EXPECT_EQ(seen, std::vector<std::string>{"ready\n"});
    EXPECT_GT(stoppedPid, 0);
    EXPECT_EQ(run.termSignal, SIGTERM);
    EXPECT_EQ(run.output, "ready\n");
    EXPECT_FALSE(run.timedOut);
}

TEST(ProcessTest, AChildPastItsTimeIsKilled) {
    ProcessRequest request;
    request.argv = {"sleep", "1000"};
    request.timeoutSeconds = 1;
    ProcessResult run = RunProcess(request);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.termSignal, SIGKILL);
}

TEST(TempDirTest, FreshFoldersGoWithEverythingInThem) {
    std::string kept;
    {
        kvtest::TempDir a("kvtest-dir");
        kvtest::TempDir b("kvtest-dir");
        EXPECT_NE(a.Path(), b.Path());
        struct stat st {};
        ASSERT_EQ(stat(a.Path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        ASSERT_TRUE(kvtest::WriteFile(a / "locked/deep/file.txt", "x"));
        chmod((a / "locked/deep/file.txt").c_str(), 0444);
        chmod((a / "locked/deep").c_str(), 0555);
        chmod((a / "locked").c_str(), 0);
        kept = a.Path();
    }
    EXPECT_FALSE(kvtest::FileExists(kept));
}

TEST(TempDirTest, FilesAndPatterns) {
    kvtest::TempDir dir("kvtest-files");
    const std::string bytes("a\0b\r\n\x1a", 6);
    ASSERT_TRUE(kvtest::WriteFile(dir / "sub/data.bin", bytes));
    EXPECT_EQ(kvtest::ReadFile(dir / "sub/data.bin"), bytes);
    EXPECT_EQ(kvtest::ReadFile(dir / "missing"), "");
    EXPECT_EQ(kvtest::FindFile(dir / "*/data.*"), dir / "sub/data.bin");
    EXPECT_EQ(kvtest::FindFile(dir / "*/none.*"), "");
    EXPECT_FALSE(kvtest::WriteFile(dir / "sub/data.bin/inside", "x"));
}

TEST(MachineStoreTest, PointsTheVariableAtAFreshStoreAndRestoresIt) {
    setenv("KVWIN_MACHINE", "/before", 1);
    std::string root;
    {
        kvtest::ScopedMachineStore store;
        root = store.Root();
        EXPECT_EQ(std::string(std::getenv("KVWIN_MACHINE")), store.Store());
        EXPECT_EQ(store.Store(), root + "/machine");
        EXPECT_FALSE(kvtest::FileExists(store.Store()));
        EXPECT_EQ(store.EnvironmentEntry(), "KVWIN_MACHINE=" + store.Store());
    }
    EXPECT_EQ(std::string(std::getenv("KVWIN_MACHINE")), "/before");
    EXPECT_FALSE(kvtest::FileExists(root));
    unsetenv("KVWIN_MACHINE");
    { kvtest::ScopedMachineStore store; }
    EXPECT_EQ(std::getenv("KVWIN_MACHINE"), nullptr);
}

TEST(StreamCaptureTest, GivesBackEveryByteWritten) {
    kvtest::StreamCapture capture;
    std::fputs("<html>", capture.Stream());
    EXPECT_EQ(capture.Text(), "<html>");
    std::fwrite("\0\n", 1, 2, capture.Stream());
    std::fputs("</html>", capture.Stream());
    EXPECT_EQ(capture.Text(), std::string("<html>\0\n</html>", 15));
}

} // namespace
