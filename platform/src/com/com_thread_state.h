// The COM state of one thread: whether and how it initialised COM, and the
// error-info record that its last failing call left. Kept in one record
// behind one accessor so that it can join the platform's per-thread record.
#pragma once

#include <oaidl.h>

namespace kvwin::com {

struct ComThreadState {
    ULONG initCount = 0;             // CoInitialize(Ex) calls not yet balanced
    DWORD apartmentMode = 0;         // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED
    IErrorInfo* errorInfo = nullptr; // owned reference, or none

    ComThreadState() = default;
    ComThreadState(const ComThreadState&) = delete;
    ComThreadState& operator=(const ComThreadState&) = delete;
    ~ComThreadState() { ReleaseErrorInfo(); }

    // Drops the thread's error-info record, if any.
    void ReleaseErrorInfo() {
        IErrorInfo* record = errorInfo;
        errorInfo = nullptr;
        if (record)
            record->Release();
    }
};

// The calling thread's record; released when the thread ends.
ComThreadState& CurrentComThread();

} // namespace kvwin::com
