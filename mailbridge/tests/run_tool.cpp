// Child processes for the end-to-end tests: output goes to files in the
// test's folder, read back once the child has been reaped.
#include "run_tool.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace kvmailbridge::test {

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string WithoutVmLog(const std::string& out) {
    static const std::regex vmLogLine(R"(^\[[0-9.]+s\]\[)");
    std::string kept;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, vmLogLine))
            kept += line + "\n";
    }
    return kept;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& outputDir,
                const ToolEnvironment& environment) {
    const std::string outPath = outputDir + "/tool.out";
    const std::string errPath = outputDir + "/tool.err";
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    ToolRun run;
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        for (const auto& [name, value] : environment.variables) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        // LeakSanitizer cannot stop the threads of a process that hosts a
        // Java VM (it ends with a fatal error): a sanitized build checks the
        // tools it runs for memory errors and undefined behaviour only.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
#endif
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (!environment.workDir.empty() && chdir(environment.workDir.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(child, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped < 0)
        return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = WithoutVmLog(ReadWhole(outPath));
    run.err = ReadWhole(errPath);
    return run;
}

} // namespace kvmailbridge::test
