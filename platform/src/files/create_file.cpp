// CreateFileA and CreateFileW over host paths. CREATE_NEW is O_CREAT|O_EXCL,
// so two processes creating one name never both succeed. Sharing: a handle
// opened with share mode 0 holds an exclusive flock on the file, every other
// one a shared flock, so an exclusive open and any other open of the same
// file exclude each other (between callers of these functions; the host's
// own programs are not held back). Read-only files and folders are those
// without any write bit, as for the other path calls. A file name holds
// none of the characters that Windows refuses in one (control characters
// and < > : " | ? *), so that a name created here could be created there.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/host_file.h"
#include "files/path_errors.h"
#include "host/host_paths.h"
#include "text/utf8.h"
#include <errhandlingapi.h>
#include <fileapi.h>
#include <kvwin/host_path.h>
#include <kvwin/wide_text.h>

namespace {

using kvwin::PathCall;
using kvwin::PathError;

HANDLE Fail(DWORD err) {
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
}

// The open(2) flags of a creation disposition; false for an unknown one.
bool DispositionFlags(DWORD disposition, int* flags) {
    switch (disposition) {
    case CREATE_NEW:
        *flags = O_CREAT | O_EXCL;
        return true;
    case CREATE_ALWAYS:
        *flags = O_CREAT | O_TRUNC;
        return true;
    case OPEN_EXISTING:
        *flags = 0;
        return true;
    case OPEN_ALWAYS:
        *flags = O_CREAT;
        return true;
    case TRUNCATE_EXISTING:
        *flags = O_TRUNC;
        return true;
    }
    return false;
}

int AccessFlags(DWORD access) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (reads && writes)
        return O_RDWR;
    return writes ? O_WRONLY : O_RDONLY;
}

bool IsValidFileName(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    const std::string_view name =
        std::string_view(hostPath).substr(slash == std::string::npos ? 0 : slash + 1);
    for (unsigned char c : name) {
        if (c < 32 ||
            std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

HANDLE CreateHostFile(const std::string& path, DWORD access, DWORD shareMode, DWORD disposition,
                      DWORD flagsAndAttributes) {
    int dispositionFlags = 0;
    if (path.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (!IsValidFileName(path))
        return Fail(ERROR_INVALID_NAME);
    if (!DispositionFlags(disposition, &dispositionFlags))
        return Fail(ERROR_INVALID_PARAMETER);
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (disposition == TRUNCATE_EXISTING && !writes)
        return Fail(ERROR_INVALID_PARAMETER);

    // Root ignores permission bits, so the read-only rules are checked here
    // before anything is created or truncated.
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && disposition == CREATE_NEW)
        return Fail(ERROR_FILE_EXISTS);
    if (exists && S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (exists && (writes || (dispositionFlags & O_TRUNC) != 0) && kvwin::HasNoWriteBits(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (!exists && (dispositionFlags & O_CREAT) != 0 &&
        kvwin::IsWriteProtected(kvwin::ParentDir(path)))
        return Fail(ERROR_ACCESS_DENIED);

    // The file is emptied only once its lock is taken, so that an open that
    // another handle's sharing refuses leaves the content as it was.
    const bool truncates = (dispositionFlags & O_TRUNC) != 0;
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    int fd =
        open(path.c_str(), AccessFlags(access) | (dispositionFlags & ~O_TRUNC) | O_CLOEXEC, mode);
    if (fd < 0)
        return Fail(PathError(PathCall::CreateFile, errno, path));
    auto file = std::make_shared<kvwin::HostFile>(fd);
    const int lock = shareMode == 0 ? LOCK_EX : LOCK_SH;
    if (flock(fd, lock | LOCK_NB) != 0)
        return Fail(ERROR_SHARING_VIOLATION);
    if (truncates && ftruncate(fd, 0) != 0)
        return Fail(PathError(PathCall::CreateFile, errno, path));
    return kvwin::handles::HandleTable::Get().Add(kvwin::handles::HandleKind::File, file);
}

} // namespace

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile) {
    if (lpFileName == nullptr)
        return Fail(ERROR_PATH_NOT_FOUND);
    return CreateHostFile(ToHostPath(lpFileName), dwDesiredAccess, dwShareMode,
                          dwCreationDisposition, dwFlagsAndAttributes);
}

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile) {
    if (lpFileName == nullptr)
        return Fail(ERROR_PATH_NOT_FOUND);
    // A lone surrogate cannot name a host file.
    std::string utf8;
    if (!kvwin::text::EncodeUtf8(std::u16string_view(lpFileName, kvwin::WideLength(lpFileName)),
                                 true, &utf8))
        return Fail(ERROR_INVALID_NAME);
    return CreateHostFile(ToHostPath(utf8.c_str()), dwDesiredAccess, dwShareMode,
                          dwCreationDisposition, dwFlagsAndAttributes);
}
