// The start and the end of a mode beside the backup run (--check, --list, --restore,
// --verify): the start-up checks of a run that apply to it, without a window, a graphics
// mode or a dialog; its text for people on standard output, its errors on standard error.
#pragma once

#include <string>
#include <vector>

#include "run/config_reader.h"
#include "run/exit_codes.h"
#include "run/run_start.h"

// What a mode needs of the run's start-up.
struct mode_needs {
    // A mode that reports a missing bin/rsync itself (the check) does not end for it.
    bool rsync_required = true;
    // Opens the application log and takes the home's lock, as a run does, so that a run
    // and the mode exclude each other.
    bool holds_home = false;
    // With holds_home: whether the mode names files by its start time, which then takes
    // a second of its own as a run's does.
    start_stamp stamp = start_stamp::names_nothing;
    // Raises the rights a run raises (reading and writing other users' files).
    bool raises_rights = false;
};

// In the run's order: the current directory as home, [the log and the home's lock,]
// [bin/rsync,] the temporary directory, the user and the configuration (its directory
// created when missing, as a run does); the rights when asked for. Fills the_run (home,
// directories, configuration file, start time, [default] values) and loads the
// configuration, its named lines into lines when given. A stop request (Ctrl-C, a
// service manager's stop, a closed terminal) sets abort_requested from here on. A
// failed check ends the mode with the run's text and code on standard error.
void start_mode(const mode_needs& needs, std::vector<config_line>* lines = nullptr);

// Ends the mode: the message (when not empty) on standard error, the log's closing lines
// when the log is open, and the code.
[[noreturn]] void end_mode(exit_code code, const std::string& message = {});

// Ends the mode with "User abort." and code 2 once a stop was asked for.
void end_mode_if_stopped();

// Writes the mode's text on standard output (on Windows into the console it was started
// from). A reader that has gone (quorvel --list | head -1) or a closed standard output
// ends the mode with code 1 and says so on standard error.
void print_text(const std::string& text);

// Writes one line on standard error.
void print_error(const std::string& line);
