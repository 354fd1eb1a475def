// Level-by-level directory creation. A level that exists already
// (ERROR_ALREADY_EXISTS) is no error; any other failure ends the walk.
#include "ops/directory_path.h"

#include <errhandlingapi.h>
#include <fileapi.h>

namespace dbadmin {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

size_t NextSeparator(std::string_view path, size_t from) {
    for (size_t i = from; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            return i;
    }
    return path.size();
}

// The length of the start of path that is taken over without creating it.
size_t StartLength(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':')
        return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const size_t serverEnd = NextSeparator(path, 2);
        return serverEnd < path.size() ? serverEnd + 1 : path.size();
    }
    if (!path.empty() && IsSeparator(path[0]))
        return 1;
    return 0;
}

} // namespace

std::vector<std::string> DirectoryLevels(std::string_view path) {
    std::vector<std::string> levels;
    size_t position = StartLength(path);
    while (position < path.size()) {
        if (IsSeparator(path[position]))
            ++position;
        const size_t end = NextSeparator(path, position);
        levels.emplace_back(path.substr(0, end));
        position = end;
    }
    return levels;
}

bool CreateDirectoryPath(const std::string& path) {
    for (const std::string& level : DirectoryLevels(path)) {
        if (CreateDirectoryA(level.c_str(), nullptr))
            continue;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

} // namespace dbadmin
