// Child processes for the end-to-end tests, with the settings that a child
// hosting a Java VM needs in a sanitized build.
#include "run_tool.h"

#include <regex>
#include <sstream>

namespace kvmailbridge::test {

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

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment) {
    ToolEnvironment childEnvironment = environment;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // LeakSanitizer cannot stop the threads of a process that hosts a Java
    // VM (it ends with a fatal error): a sanitized build checks the tools it
    // runs for memory errors and undefined behaviour only.
    childEnvironment.variables["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
#endif
    ToolRun run = kvtest::RunTool(args, childEnvironment);
    run.out = WithoutVmLog(run.out);
    return run;
}

} // namespace kvmailbridge::test
