// GetLastError and SetLastError: one value per thread, as on Windows, kept in
// the thread's record.
#include <errhandlingapi.h>

#include "thread/thread_state.h"

extern "C" DWORD WINAPI GetLastError(void) {
    return kvwin::thread::CurrentThreadState().lastError;
}
extern "C" void WINAPI SetLastError(DWORD dwErrCode) {
    kvwin::thread::CurrentThreadState().lastError = dwErrCode;
}
