// The mode letters of the Windows C runtime's fopen, parsed once.
#pragma once

namespace kvwin {

struct OpenMode {
    int flags = 0;    // open(2) flags
    bool text = true; // t (the default) or b
    bool reads = false;
    bool writes = false;
    bool creates = false;        // w and a create a missing file
    bool appendUpdate = false;   // "a+": a trailing Ctrl-Z is dropped before appending
    const char* stdioMode = "r"; // the same mode for fdopen
};

// False for a mode the runtime rejects (no r/w/a first, unknown letters,
// both t and b).
bool ParseOpenMode(const char* mode, OpenMode* out);

} // namespace kvwin
