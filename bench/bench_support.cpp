// Child processes of the benchmarks; see bench_support.h.
#include "bench_support.h"

#include <cstdio>

namespace kvbench {

RunResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>* env,
                   const std::string& stdinPath, const std::string& stdoutPath,
                   const std::string& workDir) {
    kvtest::ProcessRequest request;
    request.argv = argv;
    if (env != nullptr)
        request.environment = *env;
    request.inputFile = stdinPath.empty() ? "/dev/null" : stdinPath;
    request.outputFile = stdoutPath.empty() ? "/dev/null" : stdoutPath;
    request.workingDir = workDir;
    // A benchmark run may take long; it is never cut short.
    request.timeoutSeconds = 24 * 3600;
    RunResult result = kvtest::RunProcess(request);
    std::fputs(result.errors.c_str(), stderr);
    return result;
}

} // namespace kvbench
