// The state of the one run this process performs, kept in one place.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "exec/run_result.h"
#include "platform/clock.h"
#include "run/outcome.h"
#include "screen/box_column.h"

// The five [default] server settings, read once after the configuration is loaded.
struct server_defaults {
    std::string host;
    std::string share;
    std::string hostpath;
    std::string login;
    std::string password;
};

// A configured directory whose job did not succeed, as the run reports it at its end.
struct directory_failure {
    std::string section;     // such as "dir3"
    std::string label;
    std::string local_path;  // the configured path expanded
    outcome result;
    std::optional<std::string> reason;  // rsync's own words, when it gave any
};

// A pre-run or post-run command that did not end with exit code 0.
struct command_failure {
    std::string section;  // "prerun" or "postrun"
    int index = 0;        // the number of its key, cmd<index>
    std::string program;  // the program word of its command line
    run_result result;    // how it ended
};

struct run_state {
    bool shutdown_when_finished = false;
    bool silent_mode = false;
    bool strict = false;  // a failed directory makes the exit code 4
    int line_y = 0;      // pixel row of the next line in the window
    box_column boxes;    // the directories' status boxes
    int succeeded = 0;   // directory outcomes
    int failed = 0;
    std::vector<directory_failure> failures;  // in run order, one per failed count
    std::vector<command_failure> command_failures;  // in run order
    bool outcome_reported = false;  // the directories' outcome has gone to standard error
    utc_time start_time; // every date in file and directory names comes from it
    std::string home_dir;
    std::string log_dir;
    std::string bin_dir;
    std::string app_log_file;
    std::string config_dir;
    std::string config_file;
    server_defaults defaults;
};

extern run_state the_run;

// Set by the window's close button on the library's window thread; never cleared.
// Everything else reads it without a lock: a late view only moves where the run stops.
extern std::atomic<bool> abort_requested;

// Set together with abort_requested when the stop came from outside the window: a
// signal (a logout, a service manager, Ctrl-C) or a display that went away. Nobody who
// asked for it is looking at a dialog, so the run ends without one.
extern std::atomic<bool> stopped_from_outside;

// Whether the run has been asked to stop.
bool abort_was_requested();
