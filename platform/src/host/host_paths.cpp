// The write-protection rule shared by the machine store and the file
// functions, and the folder of a path.
#include "host/host_paths.h"

#include <unistd.h>

namespace kvwin {

bool HasNoWriteBits(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsWriteProtected(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    return HasNoWriteBits(st) || access(path.c_str(), W_OK) != 0;
}

std::string ParentDir(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace kvwin
