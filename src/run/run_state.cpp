// Storage of the run state.
#include "run/run_state.h"

run_state the_run;
std::atomic<bool> abort_requested{false};
std::atomic<bool> stopped_from_outside{false};

bool abort_was_requested()
{
    return abort_requested.load(std::memory_order_relaxed);
}
