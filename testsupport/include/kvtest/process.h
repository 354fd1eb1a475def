// Runs a program as a child process, without a shell: arguments, the
// environment (inherited, or exactly the given one), the working folder and
// standard input go in; standard output and error, the exit status, the
// wall time and the peak memory come back. Input and output are served
// together, so a large page or body never blocks the two processes. A
// program the child leaves running (a server started in the background) may
// keep the output open: the run ends when the child does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct ProcessRequest {
    // argv[0] is the program: a path, or a name looked up in PATH.
    std::vector<std::string> argv;
    // NAME=VALUE entries; the caller's environment when not set.
    std::optional<std::vector<std::string>> environment;
    // Written to standard input unless inputFile is set.
    std::string input;
    // Files to read standard input from and write standard output and error
    // to, instead of the pipes ("/dev/null" to drop them).
    std::string inputFile;
    std::string outputFile;
    std::string errorFile;
    // The child's working folder; the caller's when empty.
    std::string workingDir;
    // The child is killed after this many seconds.
    int timeoutSeconds = 300;
    // Called with the child's process id and its whole standard output so
    // far each time more of it has arrived (not with outputFile), so that a
    // test can act on the child in the middle of its run.
    std::function<void(int pid, const std::string& output)> onOutput;
};

struct ProcessResult {
    // The exit status as a Linux parent sees it (255 for -1); 128 + the
    // signal number when a signal ended the child; 126 when the child could
    // not be set up, 127 when the program could not be started.
    int exitStatus = -1;
    int termSignal = 0; // the signal that ended the child, 0 if none
    bool timedOut = false;
    std::string output; // standard output, unless outputFile was given
    std::string errors; // standard error, unless errorFile was given
    double seconds = 0; // from start to end of the child
    long maxRssKb = 0;  // the child's peak resident memory
};

ProcessResult RunProcess(const ProcessRequest& request);

} // namespace kvtest
