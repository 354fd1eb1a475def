// The benchmarks' way of running a child program, over the test support
// library: timed and measured as a parent sees it.
#pragma once

#include <string>
#include <vector>

#include <kvtest/process.h>

namespace kvbench {

// exitStatus, seconds and maxRssKb are what the benchmarks read.
using RunResult = kvtest::ProcessResult;

// Runs argv with the given environment (null: inherited), standard input
// from stdinPath and standard output into stdoutPath (either empty:
// /dev/null), in workDir when it is not empty; the child's standard error
// is passed on to ours. Exit status 126 when the child could not be set up,
// 127 when the program could not be started.
RunResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>* env,
                   const std::string& stdinPath, const std::string& stdoutPath,
                   const std::string& workDir = "");

} // namespace kvbench
