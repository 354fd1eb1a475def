// WinFOpen: fopen of the Windows C runtime, with Windows paths and text mode
// by default. A write-protected file (no write permission bit) cannot be
// opened for writing, nor a file created in a write-protected folder.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/open_mode.h"
#include "files/path_errors.h"
#include "files/text_stream.h"
#include "host/host_paths.h"
#include <errhandlingapi.h>
#include <kvwin/host_path.h>
#include <kvwin/text_file.h>

namespace {

FILE* Fail(int err, DWORD winError) {
    errno = err;
    SetLastError(winError);
    return nullptr;
}

// "a+" in text mode first removes a Ctrl-Z that ends the file, so that the
// appended text is not hidden behind it.
void DropTrailingCtrlZ(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size == 0)
        return;
    char last = 0;
    if (pread(fd, &last, 1, st.st_size - 1) == 1 && last == 0x1A) {
        if (ftruncate(fd, st.st_size - 1) != 0)
            return;
    }
}

} // namespace

extern "C" FILE* WinFOpen(LPCSTR path, LPCSTR mode) {
    kvwin::OpenMode m;
    if (path == nullptr || *path == '\0' || !kvwin::ParseOpenMode(mode, &m))
        return Fail(EINVAL, ERROR_INVALID_PARAMETER);
    std::string host = ToHostPath(path);

    if (m.writes) {
        struct stat st {};
        bool exists = stat(host.c_str(), &st) == 0;
        if (exists && !S_ISDIR(st.st_mode) && kvwin::IsWriteProtected(host))
            return Fail(EACCES, ERROR_ACCESS_DENIED);
        if (!exists && m.creates && kvwin::IsWriteProtected(kvwin::ParentDir(host)))
            return Fail(EACCES, ERROR_ACCESS_DENIED);
    }

    int fd = ::open(host.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        return Fail(err, kvwin::PathError(kvwin::PathCall::OpenFile, err, host));
    }
    if (m.text && m.appendUpdate)
        DropTrailingCtrlZ(fd);

    FILE* stream = m.text ? kvwin::OpenTextStream(fd, m.stdioMode) : fdopen(fd, m.stdioMode);
    if (stream == nullptr) {
        int err = errno;
        if (!m.text)
            ::close(fd);
        return Fail(err, kvwin::PathError(kvwin::PathCall::OpenFile, err, host));
    }
    return stream;
}
