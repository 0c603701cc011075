// The backup run: the mode of a start without a mode option.
#pragma once

#include "run/mode.h"

// One backup run with the given flags, from start-up to exit, in a fixed order that never
// goes back to an earlier phase. Never returns: every path ends through the exit routine.
[[noreturn]] void run_backup(const run_flags& flags);
