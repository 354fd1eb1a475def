// Runs a program of the build (kvwin, a probe) as a child process with the
// test's environment plus or minus a few variables, in a chosen folder, with
// nothing or a file on standard input, and collects its exit status and output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct ToolRun {
    int status = -1; // the exit status; -1 when the child did not exit normally
    std::string out;
    std::string err;
};

struct ToolEnvironment {
    // A value sets the variable for the child; nullopt removes it.
    std::map<std::string, std::optional<std::string>> variables;
    std::string workDir;   // empty: the test's own folder
    std::string inputFile; // standard input; empty: nothing
};

// `args` starts with the program's path.
ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

} // namespace kvtest
