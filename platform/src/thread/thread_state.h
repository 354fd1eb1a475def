// The platform's state of one thread, gathered in one record: the last
// error and the COM runtime's state (its apartment, the CoInitialize count,
// the thread's error info).
//
// CurrentThreadState() is the one way to the calling thread's record. When
// the thread ends (the main thread: when the process exits, before the
// static objects are destroyed), ReleaseThreadState() runs once on it and
// releases what the fields hold. The record itself is never destroyed, so a
// destructor that runs later may still read and set it.
#pragma once

#include <windef.h>

#include "com/com_thread_state.h"

namespace kvwin::thread {

namespace com = kvwin::com;

struct ThreadState {
    DWORD lastError = 0;     // GetLastError / SetLastError
    com::ComThreadState com; // CoInitialize(Ex), SetErrorInfo / GetErrorInfo
};

ThreadState& CurrentThreadState();

// Releases what the fields of the record hold and resets them. A field that
// owns something (a COM reference, a buffer) is released here.
void ReleaseThreadState(ThreadState& state);

} // namespace kvwin::thread
