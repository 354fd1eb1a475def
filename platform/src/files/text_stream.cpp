// The text-mode translation behind WinFOpen.
#include "files/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace kvwin {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kRawSize = 4096;

struct TextFile {
    int fd = -1;
    char raw[kRawSize];
    size_t pos = 0; // next unread byte of raw
    size_t len = 0; // bytes held in raw
    bool atCtrlZ = false;
};

ssize_t ReadSome(int fd, char* buf, size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, buf, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Refills raw; a byte at raw[pos] that must be kept (a CR waiting for its
// LF) moves to the front first. Returns the bytes read, 0 at the end, -1.
ssize_t Refill(TextFile& f, bool keepCurrent) {
    size_t kept = 0;
    if (keepCurrent && f.pos < f.len) {
        f.raw[0] = f.raw[f.pos];
        kept = 1;
    }
    f.pos = 0;
    f.len = kept;
    ssize_t n = ReadSome(f.fd, f.raw + kept, kRawSize - kept);
    if (n > 0)
        f.len += static_cast<size_t>(n);
    return n;
}

// The bytes at the start of data (of size) that reading passes on as they
// are: those before the first CR or Ctrl-Z.
size_t PlainRun(const char* data, size_t size) {
    const void* cr = memchr(data, '\r', size);
    const size_t beforeCr = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : size;
    const void* ctrlZ = memchr(data, kCtrlZ, beforeCr);
    return ctrlZ ? static_cast<size_t>(static_cast<const char*>(ctrlZ) - data) : beforeCr;
}

ssize_t TextRead(void* cookie, char* buf, size_t size) {
    TextFile& f = *static_cast<TextFile*>(cookie);
    size_t out = 0;
    while (out < size && !f.atCtrlZ) {
        if (f.pos == f.len) {
            // Hand over what we have rather than wait for more input.
            if (out > 0)
                break;
            ssize_t n = Refill(f, false);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
        }
        // Ordinary bytes are copied a run at a time.
        const size_t run = PlainRun(f.raw + f.pos, std::min(f.len - f.pos, size - out));
        if (run > 0) {
            memcpy(buf + out, f.raw + f.pos, run);
            out += run;
            f.pos += run;
            continue;
        }
        char c = f.raw[f.pos];
        if (c == kCtrlZ) {
            f.atCtrlZ = true;
            break;
        }
        if (c == '\r' && f.pos + 1 == f.len) {
            // The CR ends the buffer: whether an LF follows is in the next read.
            ssize_t n = Refill(f, true);
            if (n < 0)
                return out > 0 ? static_cast<ssize_t>(out) : -1;
        }
        if (c == '\r' && f.pos + 1 < f.len && f.raw[f.pos + 1] == '\n') {
            buf[out++] = '\n';
            f.pos += 2;
            continue;
        }
        buf[out++] = c;
        ++f.pos;
    }
    return static_cast<ssize_t>(out);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Drops read-ahead so that the descriptor stands where the reader is.
bool DropReadAhead(TextFile& f) {
    if (f.pos < f.len) {
        off_t back = static_cast<off_t>(f.len - f.pos);
        if (lseek(f.fd, -back, SEEK_CUR) < 0)
            return false;
    }
    f.pos = f.len = 0;
    return true;
}

ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
    TextFile& f = *static_cast<TextFile*>(cookie);
    DropReadAhead(f);
    char out[2 * kRawSize];
    size_t used = 0;
    size_t i = 0;
    while (i < size) {
        if (used + 2 > sizeof(out)) {
            if (!WriteAll(f.fd, out, used))
                return -1;
            used = 0;
        }
        // Up to the next LF the bytes go over as they are; one byte of room
        // stays free for the CR that the LF needs.
        const size_t span = std::min(size - i, sizeof(out) - used - 1);
        const void* lf = memchr(buf + i, '\n', span);
        const size_t run =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - (buf + i)) : span;
        memcpy(out + used, buf + i, run);
        used += run;
        i += run;
        if (lf) {
            out[used++] = '\r';
            out[used++] = '\n';
            ++i;
        }
    }
    if (!WriteAll(f.fd, out, used))
        return -1;
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    TextFile& f = *static_cast<TextFile*>(cookie);
    off_t target = *offset;
    if (whence == SEEK_CUR) {
        off_t here = lseek(f.fd, 0, SEEK_CUR);
        if (here < 0)
            return -1;
        target = here - static_cast<off_t>(f.len - f.pos) + *offset;
        whence = SEEK_SET;
    }
    off_t result = lseek(f.fd, target, whence);
    if (result < 0)
        return -1;
    f.pos = f.len = 0;
    f.atCtrlZ = false;
    *offset = result;
    return 0;
}

int TextClose(void* cookie) {
    std::unique_ptr<TextFile> f(static_cast<TextFile*>(cookie));
    return ::close(f->fd);
}

} // namespace

FILE* OpenTextStream(int fd, const char* stdioMode) {
    auto file = std::make_unique<TextFile>();
    file->fd = fd;
    cookie_io_functions_t io{TextRead, TextWrite, TextSeek, TextClose};
    FILE* stream = fopencookie(file.get(), stdioMode, io);
    if (stream == nullptr) {
        ::close(fd);
        return nullptr;
    }
    file.release(); // owned by the stream now; TextClose frees it
    return stream;
}

} // namespace kvwin
