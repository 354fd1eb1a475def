// Creating a Windows directory path level by level, as the export needs for
// its folders: the drive, server share or root at the start is taken over,
// every level after it is created when missing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbadmin {

// The prefixes of path that CreateDirectoryPath creates, in order: after the
// start (a drive "C:" with its separator, a network path "\\server\", a
// root separator), one prefix per further component, a trailing separator
// giving one more prefix that ends in it. Empty for an empty path.
std::vector<std::string> DirectoryLevels(std::string_view path);

// Creates every level of path that does not exist yet; true when all levels
// exist afterwards. An empty path creates nothing and gives true.
bool CreateDirectoryPath(const std::string& path);

} // namespace dbadmin
