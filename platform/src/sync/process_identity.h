// Which process holds what: a process id with the process's start time, so
// that a reused process id is not taken for the process that ended.
#pragma once

#include <cstdint>

namespace kvwin {

struct ProcessIdentity {
    int32_t pid = 0;
    uint64_t startTime = 0; // clock ticks after boot (/proc/PID/stat)

    bool operator==(const ProcessIdentity&) const = default;
};

ProcessIdentity CurrentProcess();

// False once the process has ended: gone, a zombie, or its id reused.
bool IsProcessAlive(const ProcessIdentity& process);

} // namespace kvwin
