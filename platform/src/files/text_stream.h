// A FILE* in the Windows C runtime's text mode over an open descriptor:
// reading turns CR LF into LF and ends at the byte 0x1A; writing turns LF
// into CR LF. Built with fopencookie, so callers use the ordinary buffered
// stdio calls. File positions (ftell, fseek) are positions in the file's
// bytes; reliable targets are the start, the end and positions that ftell
// gave before any CR was dropped.
#pragma once

#include <cstdio>

namespace kvwin {

// Takes ownership of fd; on failure fd is closed and nullptr returned.
FILE* OpenTextStream(int fd, const char* stdioMode);

} // namespace kvwin
