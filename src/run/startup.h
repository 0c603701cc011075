// The start-up checks of a run: platform, rights, flags, home layout, log, rsync,
// temporary directory, user, configuration.
#pragma once

#include "run/mode.h"

// Performs start-up in its fixed order with the run's flags and fills the_run. Ends the
// process through the exit routine at the first check that fails.
void start_up(const run_flags& flags);
