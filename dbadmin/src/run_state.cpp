// The process's one run state and its reset.
#include "run_state.h"

namespace dbadmin {

RunState& CurrentRun() {
    static RunState run;
    return run;
}

void ResetRun() {
    CurrentRun() = RunState{};
}

} // namespace dbadmin
