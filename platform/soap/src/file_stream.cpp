// The file stream of attachments.
#include "file_stream.h"

#include <kvwin/host_path.h>
#include <winerror.h>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace kvwin::soap {

namespace {

HRESULT FileErrorOf(int error) {
    switch (error) {
    case ENOENT:
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
        return E_ACCESSDENIED;
    default:
        return E_FAIL;
    }
}

} // namespace

FileReadStream::~FileReadStream() {
    close(descriptor_);
}

InterfaceTable FileReadStream::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<FileReadStream, ISequentialStream>(IID_ISequentialStream),
    };
    return kTable;
}

STDMETHODIMP FileReadStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    ULONG done = 0;
    while (done < cb) {
        const ssize_t got = read(descriptor_, static_cast<char*>(pv) + done, cb - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (pcbRead)
                *pcbRead = done;
            return STG_E_READFAULT;
        }
        if (got == 0)
            break;
        done += static_cast<ULONG>(got);
    }
    if (pcbRead)
        *pcbRead = done;
    return done < cb ? S_FALSE : S_OK;
}

STDMETHODIMP FileReadStream::Write(const void*, ULONG, ULONG* pcbWritten) {
    if (pcbWritten)
        *pcbWritten = 0;
    return STG_E_ACCESSDENIED;
}

HRESULT OpenFileStream(const std::string& path, ISequentialStream** stream, ULONGLONG* size) {
    *stream = nullptr;
    const std::string host = ToHostPath(path.c_str());
    const int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return FileErrorOf(errno);
    struct stat facts {};
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        const int error = S_ISDIR(facts.st_mode) ? EISDIR : errno;
        close(descriptor);
        return FileErrorOf(error);
    }
    auto* object = new (std::nothrow) ComObject<FileReadStream>(nullptr, descriptor);
    if (!object) {
        close(descriptor);
        return E_OUTOFMEMORY;
    }
    object->AddRef();
    *stream = object;
    *size = static_cast<ULONGLONG>(facts.st_size);
    return S_OK;
}

} // namespace kvwin::soap
