// The clock of the system. Code of the system asks WinTime() for the time
// where it would call time(), so that a test can set it: when the
// environment variable KVWIN_CLOCK holds a number of seconds since 1970, the
// clock stands still at that time. time() itself is not changed, and the
// registry's last-write times are the host's real time.
#pragma once

#include <ctime>

extern "C" {
time_t WinTime(time_t* out);
// As the Windows C runtime's localtime_s: the local time of *time into
// *result; 0 on success, else an error number and *result cleared.
int localtime_s(struct tm* result, const time_t* time);
}
