// CreateDirectoryA, GetFileAttributesA and DeleteFileA over host paths. A
// file or folder without any write permission bit is read-only, as the
// read-only attribute is on Windows: it cannot be deleted, and a folder of
// that kind takes no new entries.
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path_errors.h"
#include "host/host_paths.h"
#include <errhandlingapi.h>
#include <fileapi.h>
#include <kvwin/host_path.h>

namespace {

using kvwin::PathCall;
using kvwin::PathError;

BOOL Fail(DWORD err) {
    SetLastError(err);
    return FALSE;
}

} // namespace

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    if (lpPathName == nullptr || *lpPathName == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = ToHostPath(lpPathName);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    std::string parent = kvwin::ParentDir(path);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail(ERROR_PATH_NOT_FOUND);
    if (kvwin::IsWriteProtected(parent))
        return Fail(ERROR_ACCESS_DENIED);
    if (mkdir(path.c_str(), 0777) == 0)
        return TRUE;
    return Fail(PathError(PathCall::CreateDirectory, errno, path));
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = ToHostPath(lpFileName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(PathError(PathCall::FindPath, errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (kvwin::HasNoWriteBits(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (lpFileName == nullptr || *lpFileName == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = ToHostPath(lpFileName);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return Fail(PathError(PathCall::FindPath, errno, path));
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && kvwin::HasNoWriteBits(st)) ||
        kvwin::IsWriteProtected(kvwin::ParentDir(path)))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) == 0)
        return TRUE;
    return Fail(PathError(PathCall::FindPath, errno, path));
}
