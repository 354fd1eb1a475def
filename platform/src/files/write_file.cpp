// WriteFile on a file handle: every byte with as many write(2) calls as the
// host needs.
#include <cerrno>
#include <unistd.h>

#include "files/host_file.h"
#include <errhandlingapi.h>
#include <fileapi.h>

namespace {

DWORD WriteError(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EBADF:
        return ERROR_ACCESS_DENIED; // opened without GENERIC_WRITE
    }
    return ERROR_WRITE_FAULT;
}

} // namespace

extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = 0;
    std::shared_ptr<kvwin::HostFile> file =
        kvwin::handles::HandleTable::Get().Find<kvwin::HostFile>(hFile,
                                                                 kvwin::handles::HandleKind::File);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd(), bytes + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetLastError(n < 0 ? WriteError(errno) : ERROR_DISK_FULL);
            if (lpNumberOfBytesWritten != nullptr)
                *lpNumberOfBytesWritten = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}
