// The start-up checks of a run: platform, rights, flags, home layout, log, rsync,
// temporary directory, user, configuration.
#pragma once

#include <string>
#include <vector>

struct run_flags {
    bool shutdown_when_finished = false;
    bool silent_mode = false;
};

// Reads "--shutdown" / "/shutdown" and "--silent" / "/silent" in any letter case from
// the arguments after the program name; every other argument is ignored.
run_flags read_flags(const std::vector<std::string>& arguments);

// Performs start-up in its fixed order and fills the_run. Ends the process through the
// exit routine at the first check that fails.
void start_up(int argc, char** argv);
