// RtlGenRandom: bytes from the kernel's cryptographic random source.
#include <cerrno>
#include <sys/random.h>

#include <ntsecapi.h>

extern "C" BOOLEAN WINAPI RtlGenRandom(PVOID RandomBuffer, ULONG RandomBufferLength) {
    if (RandomBuffer == nullptr && RandomBufferLength != 0)
        return FALSE;
    auto* bytes = static_cast<unsigned char*>(RandomBuffer);
    size_t got = 0;
    while (got < RandomBufferLength) {
        ssize_t n = getrandom(bytes + got, RandomBufferLength - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FALSE;
        got += static_cast<size_t>(n);
    }
    return TRUE;
}
