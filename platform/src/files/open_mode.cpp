// Parsing fopen mode strings as the Windows C runtime reads them.
#include "files/open_mode.h"

#include <fcntl.h>

namespace kvwin {

bool ParseOpenMode(const char* mode, OpenMode* out) {
    if (mode == nullptr)
        return false;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a')
        return false;
    bool plus = false, sawText = false, sawBinary = false;
    for (const char* p = mode + 1; *p != '\0'; ++p) {
        switch (*p) {
        case '+':
            if (plus)
                return false;
            plus = true;
            break;
        case 't':
            sawText = true;
            break;
        case 'b':
            sawBinary = true;
            break;
        // Commit, caching and temporary-file hints change nothing here.
        case 'c':
        case 'n':
        case 'N':
        case 'S':
        case 'R':
        case 'T':
        case 'D':
            break;
        default:
            return false;
        }
    }
    if (sawText && sawBinary)
        return false;
    OpenMode m;
    m.text = !sawBinary;
    switch (kind) {
    case 'r':
        m.flags = plus ? O_RDWR : O_RDONLY;
        m.stdioMode = plus ? "r+" : "r";
        break;
    case 'w':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        m.stdioMode = plus ? "w+" : "w";
        m.creates = true;
        break;
    default:
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        m.stdioMode = plus ? "a+" : "a";
        m.creates = true;
        m.appendUpdate = plus;
        break;
    }
    m.reads = kind == 'r' || plus;
    m.writes = kind != 'r' || plus;
    *out = m;
    return true;
}

} // namespace kvwin
