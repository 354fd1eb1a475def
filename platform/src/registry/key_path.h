// Subkey paths as callers write them: names separated by backslashes. Empty
// parts (a leading, trailing or doubled backslash) are skipped, as Windows
// tolerates a leading backslash.
#pragma once

#include <string>
#include <vector>

namespace kvwin::registry {

std::vector<std::string> SplitKeyPath(const char* path);

// The names, folded as the registry compares them, joined by backslashes: a
// path as the read cache keeps it.
std::string FoldedKeyPath(const std::vector<std::string>& names);

} // namespace kvwin::registry
