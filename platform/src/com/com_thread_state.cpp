// The per-thread COM record lives in thread-local storage, so that its
// destructor releases the thread's error info when the thread ends.
#include "com/com_thread_state.h"

namespace kvwin::com {

ComThreadState& CurrentComThread() {
    thread_local ComThreadState state;
    return state;
}

} // namespace kvwin::com
