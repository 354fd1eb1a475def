// The COM state of one thread: whether and how it initialised COM, and the
// error-info record that its last failing call left. A part of the
// platform's per-thread record (thread/thread_state.h), which releases the
// record's reference when the thread ends.
#pragma once

#include <oaidl.h>

namespace kvwin::com {

struct ComThreadState {
    ULONG initCount = 0;             // CoInitialize(Ex) calls not yet balanced
    DWORD apartmentMode = 0;         // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED
    IErrorInfo* errorInfo = nullptr; // owned reference, or none

    // Drops the thread's error-info record, if any.
    void ReleaseErrorInfo() {
        IErrorInfo* record = errorInfo;
        errorInfo = nullptr;
        if (record)
            record->Release();
    }
};

// The calling thread's COM state.
ComThreadState& CurrentComThread();

} // namespace kvwin::com
