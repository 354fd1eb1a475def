// Sleep: 0 gives up the rest of the time slice; INFINITE never returns.
#include <sched.h>

#include <cerrno>
#include <ctime>

#include <synchapi.h>

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    for (;;) {
        DWORD chunk = dwMilliseconds == INFINITE ? 86400000u : dwMilliseconds;
        timespec left{static_cast<time_t>(chunk / 1000),
                      static_cast<long>(chunk % 1000) * 1000000L};
        // Resumed with what is left when a signal interrupts.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        if (dwMilliseconds != INFINITE)
            return;
    }
}
