// Telling a missing file from a missing folder on the way to it.
#include "files/path_errors.h"

#include <sys/stat.h>

#include "host/host_errors.h"
#include <errhandlingapi.h>

namespace kvwin {

DWORD MissingPathError(const std::string& hostPath) {
    struct stat st {};
    std::string parent = ParentDir(hostPath);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

} // namespace kvwin
