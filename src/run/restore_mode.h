// quorvel --restore <label> [<path> ...] [--to <folder>] [--as-of <time>] [--dry-run]:
// a directory, or some of its files and folders, brought back from the server, latest or
// as they were at an earlier run, destroying nothing local.
#pragma once

#include "run/mode_requests.h"

// Restores as asked and ends the process: 0 when everything came back, 1 when anything
// did not (or nothing could start), 2 when a stop was asked for.
[[noreturn]] void run_restore_mode(const restore_request& request);
