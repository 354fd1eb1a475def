// Helpers that the benchmarks share: running a child program timed and
// measured as a parent sees it, finding an installed file by pattern, and
// writing and reading whole files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvbench {

struct RunResult {
    int exitStatus = -1;
    double seconds = 0;
    long maxRssKb = 0;
};

// Runs argv with the given environment (null: inherited), standard input
// from stdinPath and standard output into stdoutPath (either empty:
// /dev/null), in workDir when it is not empty; times it and takes its peak
// memory from wait4. Exit status 126 when the child could not be set up,
// 127 when the program could not be started.
RunResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>* env,
                   const std::string& stdinPath, const std::string& stdoutPath,
                   const std::string& workDir = "");

// The first path that matches pattern; empty when none does.
std::string FindFile(const char* pattern);

// Writes text as the whole file, creating its folder.
void WriteText(const std::filesystem::path& path, const std::string& text);

std::string ReadText(const std::filesystem::path& path);

} // namespace kvbench
