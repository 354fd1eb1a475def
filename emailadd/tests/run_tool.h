// Runs a program of the build (kvwin) as a child process with the test's
// environment and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace kvemailadd::test {

struct ToolRun {
    int status = -1; // the exit status; -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// `args` starts with the program's path; `workDir` holds the captured output.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& workDir);

} // namespace kvemailadd::test
