// The platform's main(): WinMain gets the arguments as one command line, and
// its result becomes the exit status a Linux parent sees (-1 is 255).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(WinMainTest, ResultBecomesExitStatusAndArgumentsTheCommandLine) {
    struct Row {
        const char* args;
        int status;
    };
    for (const Row& row : {Row{"-1", 255}, Row{"1", 1}, Row{"0 and more words", 0}}) {
        SCOPED_TRACE(row.args);
        std::string command = std::string(KVWIN_EXIT_PROBE) + " " + row.args;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[128];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
            out.append(buf, n);
        int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status);
        EXPECT_EQ(out, row.args);
    }
}

} // namespace
