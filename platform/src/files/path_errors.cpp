// The errno tables of the path calls.
#include "files/path_errors.h"

#include <cerrno>
#include <span>
#include <sys/stat.h>

#include "host/host_paths.h"
#include <winerror.h>

namespace kvwin {

namespace {

// Stands for "file not found, or path not found when a folder on the way
// is missing".
constexpr DWORD kMissingPath = ~DWORD{0};

struct ErrnoMapping {
    int err;
    DWORD winError;
};

constexpr ErrnoMapping kOpenFile[] = {
    {ENOENT, kMissingPath},
};
constexpr ErrnoMapping kCreateDirectory[] = {
    {ENOENT, ERROR_PATH_NOT_FOUND},
};
constexpr ErrnoMapping kFindPath[] = {
    {ENOENT, kMissingPath},
    {ENOTDIR, kMissingPath},
};
constexpr ErrnoMapping kCreateFile[] = {
    {ENOENT, kMissingPath},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOSPC, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
};
constexpr ErrnoMapping kCommon[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENAMETOOLONG, ERROR_INVALID_NAME},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_WRITE_FAULT},
    {EIO, ERROR_WRITE_FAULT},
};

std::span<const ErrnoMapping> CallTable(PathCall call) {
    switch (call) {
    case PathCall::OpenFile:
        return kOpenFile;
    case PathCall::CreateDirectory:
        return kCreateDirectory;
    case PathCall::FindPath:
        return kFindPath;
    case PathCall::CreateFile:
        return kCreateFile;
    }
    return {};
}

DWORD Lookup(std::span<const ErrnoMapping> table, int err, DWORD otherwise) {
    for (const ErrnoMapping& mapping : table) {
        if (mapping.err == err)
            return mapping.winError;
    }
    return otherwise;
}

DWORD MissingPathError(const std::string& hostPath) {
    struct stat st {};
    std::string parent = ParentDir(hostPath);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

} // namespace

DWORD PathError(PathCall call, int err, const std::string& hostPath) {
    DWORD winError = Lookup(CallTable(call), err, Lookup(kCommon, err, ERROR_GEN_FAILURE));
    return winError == kMissingPath ? MissingPathError(hostPath) : winError;
}

} // namespace kvwin
