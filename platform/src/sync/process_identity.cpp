// Process identities from /proc/PID/stat: the state (field 3) and the start
// time (field 22), read after the last ')' since the command name may hold
// blanks and parentheses.
#include "sync/process_identity.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvwin {

namespace {

constexpr int kStartTimeAfterState = 19; // field 22 counted from field 3

struct StatFields {
    char state = 0;
    uint64_t startTime = 0;
};

bool ReadStat(int32_t pid, StatFields* fields) {
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[1024];
    ssize_t size = read(fd, buf, sizeof(buf) - 1);
    close(fd);
    if (size <= 0)
        return false;
    buf[size] = '\0';
    char* p = std::strrchr(buf, ')');
    if (p == nullptr || p[1] != ' ')
        return false;
    p += 2;
    fields->state = *p;
    for (int field = 0; field < kStartTimeAfterState; ++field) {
        p = std::strchr(p, ' ');
        if (p == nullptr)
            return false;
        ++p;
    }
    fields->startTime = std::strtoull(p, nullptr, 10);
    return true;
}

} // namespace

ProcessIdentity CurrentProcess() {
    // Cached per process id: a forked child reads its own.
    static thread_local ProcessIdentity cached;
    int32_t pid = static_cast<int32_t>(getpid());
    if (cached.pid != pid) {
        StatFields fields;
        ReadStat(pid, &fields);
        cached = ProcessIdentity{pid, fields.startTime};
    }
    return cached;
}

bool IsProcessAlive(const ProcessIdentity& process) {
    if (process.pid <= 0)
        return false; // no process of its own: a damaged claim
    StatFields fields;
    if (!ReadStat(process.pid, &fields)) {
        // No /proc entry to read (not mounted, or hidden from this account):
        // only a process that surely does not exist counts as ended.
        return kill(process.pid, 0) == 0 || errno != ESRCH;
    }
    if (fields.state == 'Z' || fields.state == 'X')
        return false;
    return fields.startTime == process.startTime;
}

} // namespace kvwin
