// The platform's main(): WinMain gets the arguments as one command line, and
// its result becomes the exit status a Linux parent sees (-1 is 255).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kvtest/process.h>

namespace {

TEST(WinMainTest, ResultBecomesExitStatusAndArgumentsTheCommandLine) {
    struct Row {
        std::vector<std::string> args;
        const char* commandLine;
        int status;
    };
    const Row rows[] = {
        {{"-1"}, "-1", 255},
        {{"1"}, "1", 1},
        {{"0", "and", "more", "words"}, "0 and more words", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        kvtest::ProcessRequest request;
        request.argv = {KVWIN_EXIT_PROBE};
        request.argv.insert(request.argv.end(), row.args.begin(), row.args.end());
        kvtest::ProcessResult run = kvtest::RunProcess(request);
        ASSERT_EQ(run.termSignal, 0);
        EXPECT_EQ(run.exitStatus, row.status);
        EXPECT_EQ(run.output, row.commandLine);
    }
}

} // namespace
