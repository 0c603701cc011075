// Storage of the run state.
#include "run/run_state.h"

run_state the_run;
std::atomic<bool> abort_requested{false};
