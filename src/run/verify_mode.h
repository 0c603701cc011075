// quorvel --verify [<label> ...]: each directory a run backs up (or the named ones)
// compared with its mirror on the server by contents, changing nothing.
#pragma once

#include "run/mode_requests.h"

// Prints for each directory "identical (N files)", its differences one a line with their
// kind, or why it could not be compared, and ends the process: 0 when every directory is
// identical, 4 when any differs, 1 when any could not be compared (or nothing could
// start), 2 when a stop was asked for. Holds the home like a run, with a run's rights.
[[noreturn]] void run_verify_mode(const verify_request& request);
