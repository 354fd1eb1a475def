// The COM state of a thread is a field of the platform's per-thread record.
#include "com/com_thread_state.h"

#include "thread/thread_state.h"

namespace kvwin::com {

ComThreadState& CurrentComThread() {
    return kvwin::thread::CurrentThreadState().com;
}

} // namespace kvwin::com
