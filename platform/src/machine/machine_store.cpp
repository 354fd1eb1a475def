// Locating the machine store and deciding whether this process may write it.
#include "machine/machine_store.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "host/host_paths.h"
#include <errhandlingapi.h>

namespace kvwin {

std::string MachineStoreDir() {
    const char* dir = std::getenv(kMachineEnv);
    if (dir == nullptr || *dir == '\0')
        return kDefaultMachineDir;
    return dir;
}

std::string MachineStoreFile(const std::string& dir, const char* name) {
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

static bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

DWORD CheckStoreWritable(const std::string& dir, const std::string& file) {
    if (!Exists(dir)) {
        std::string parent = ParentDir(dir);
        if (!Exists(parent) || IsWriteProtected(parent))
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    if (IsWriteProtected(dir) || IsWriteProtected(file))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

DWORD EnsureStoreDir(const std::string& dir) {
    if (Exists(dir))
        return ERROR_SUCCESS;
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST)
        return ERROR_SUCCESS;
    return ERROR_ACCESS_DENIED;
}

} // namespace kvwin
