// Runs a program of the build (kvwin, the probe) as a child process with the
// test's environment plus a few variables of its own, in a chosen folder,
// and collects its exit status and output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvmailbridge::test {

struct ToolRun {
    int status = -1; // the exit status; -1 when the child did not exit normally
    std::string out; // standard output without the VM's log lines
    std::string err;
};

struct ToolEnvironment {
    // A value sets the variable for the child; nullopt removes it.
    std::map<std::string, std::optional<std::string>> variables;
    std::string workDir; // empty: the test's own folder
};

// `args` starts with the program's path; `outputDir` holds the captured
// output.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& outputDir,
                const ToolEnvironment& environment = {});

// The lines that -verbose:jni makes the VM write to standard output
// ("[0.123s][debug][jni,resolve] ...") left out.
std::string WithoutVmLog(const std::string& out);

} // namespace kvmailbridge::test
