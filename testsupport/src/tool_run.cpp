// A tool run is a child process run with the caller's environment changed
// by the given variables; a child ended by a signal (or killed after the
// time limit) reports no exit status.
#include "kvtest/tool_run.h"

#include <string_view>

#include "kvtest/process.h"

extern char** environ;

namespace kvtest {

namespace {

std::vector<std::string> ChangedEnvironment(const ToolEnvironment& environment) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string name(text.substr(0, text.find('=')));
        if (environment.variables.count(name) == 0)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : environment.variables) {
        if (value)
            entries.push_back(name + "=" + *value);
    }
    return entries;
}

} // namespace

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment) {
    ProcessRequest request;
    request.argv = args;
    request.environment = ChangedEnvironment(environment);
    request.inputFile = environment.inputFile.empty() ? "/dev/null" : environment.inputFile;
    request.workingDir = environment.workDir;
    const ProcessResult result = RunProcess(request);
    ToolRun run;
    run.status = result.termSignal != 0 || result.timedOut ? -1 : result.exitStatus;
    run.out = result.output;
    run.err = result.errors;
    return run;
}

} // namespace kvtest
