// The start-up checks of a run: platform, rights, flags, home layout, log, rsync,
// temporary directory, user, configuration. The modes beside the run take the steps that
// apply to them (run/mode_startup.h).
#pragma once

#include <optional>
#include <string>

#include "run/exit_codes.h"
#include "run/mode.h"

// A start-up check that failed: the end it leads to, and its detail (a path) for the
// end's text.
struct startup_failure {
    exit_reason reason;
    std::string detail;
};

// What one step gives: nothing when it passed, else why the start ends.
using startup_step = std::optional<startup_failure>;

// The steps, each filling its part of the_run:
// the current directory is the home; its log and bin directories are named (nothing is
// made);
startup_step find_home();
// the log directory is made when missing, and the application log opened in it;
startup_step open_home_log();
// bin holds rsync;
startup_step check_rsync();
// the temporary directory exists;
startup_step check_temporary_directory();
// the user's configuration directory (made when missing) holds config.txt, which the
// log names ("Found configfile: %s").
startup_step find_configuration();

// Performs start-up in its fixed order with the run's flags and fills the_run. Ends the
// process through the exit routine at the first check that fails.
void start_up(const run_flags& flags);
