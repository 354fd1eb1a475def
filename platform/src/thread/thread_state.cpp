// The per-thread record and its clean-up at thread exit.
#include "thread/thread_state.h"

namespace kvwin::thread {

namespace {

// Trivially destructible and constant-initialized: usable from the first
// instruction of a thread to its very end, with no construction order.
constinit thread_local ThreadState tState{};
constinit thread_local bool tCleanupArmed = false;

struct ThreadExit {
    ~ThreadExit() { ReleaseThreadState(tState); }
};

// Registers the clean-up for the end of the calling thread; once per thread.
[[gnu::noinline]] void ArmCleanup() {
    tCleanupArmed = true;
    thread_local ThreadExit atExit;
    (void)atExit;
}

} // namespace

ThreadState& CurrentThreadState() {
    if (!tCleanupArmed) [[unlikely]]
        ArmCleanup();
    return tState;
}

void ReleaseThreadState(ThreadState& state) {
    // The last error holds nothing to release; a destructor that runs after
    // this still reads the value it set. The thread's error info is the one
    // reference the record owns.
    state.com.ReleaseErrorInfo();
}

} // namespace kvwin::thread
