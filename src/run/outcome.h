// What became of one directory job: the outcome type, the one table of outcome words, and
// the look, text, count and log number that every outcome gives.
#pragma once

#include <string>

#include "exec/run_result.h"
#include "screen/status_box.h"

// rsync's exit codes, named as rsync names them.
enum rsync_exit_code : int {
    RERR_OK = 0,
    RERR_SYNTAX = 1,        // syntax or usage error
    RERR_PROTOCOL = 2,      // protocol incompatibility
    RERR_FILESELECT = 3,    // errors selecting input/output files, dirs
    RERR_UNSUPPORTED = 4,   // requested action not supported
    RERR_STARTCLIENT = 5,   // error starting client-server protocol
    RERR_LOG_FAILURE = 6,   // daemon unable to append to log-file
    RERR_SOCKETIO = 10,     // error in socket I/O
    RERR_FILEIO = 11,       // error in file I/O
    RERR_STREAMIO = 12,     // error in rsync protocol data stream
    RERR_MESSAGEIO = 13,    // errors with program diagnostics
    RERR_IPC = 14,          // error in IPC code
    RERR_SIGNAL = 20,       // received SIGUSR1 or SIGINT
    RERR_WAITCHILD = 21,    // some error returned by waitpid()
    RERR_MALLOC = 22,       // error allocating core memory buffers
    RERR_PARTIAL = 23,      // partial transfer due to error
    RERR_VANISHED = 24,     // partial transfer due to vanished source files
    RERR_DEL_LIMIT = 25,    // the --max-delete limit stopped deletions
    RERR_TIMEOUT = 30,      // timeout in data send/receive
    RERR_CONTIMEOUT = 35,   // timeout waiting for daemon connection
};

// Why the program started no rsync for a directory. The numbers are the ones the log
// and standard error show, after rsync's own codes and far from them.
enum class refusal : int {
    bad_directory = 500,     // missing, not a directory, or not something rsync can be given
    host_missing = 501,
    share_missing = 502,
    bad_label = 503,         // the label would not name a folder of its own
    label_used_twice = 504,  // an earlier directory writes into the same folder
    source_empty = 505,      // mirrored, it would empty the server's copy
    bad_exclude_file = 506,  // a list of patterns the user wrote that cannot be read
    unfinished_restore = 507,  // a restore into it has not finished (its marker is there)
    server_silent = 508,     // its host did not answer an earlier directory of the run
    bad_keepdays = 509,      // keepdays is not a whole number of days from 0 to 36500
};

enum class outcome_kind {
    rsync_exit,      // rsync ended by itself; value is its exit code (RERR_OK: success)
    refused,         // no rsync was started; value is the refusal's number
    runner,          // the runner's own end; value is its number (-1 not started, -2 end
                     // unreadable, -3 stopped)
    signal,          // rsync was ended by a signal; value is the signal's number
    windows_status,  // rsync's process ended with a Windows error status (0x80000000 and
                     // up: it crashed or the system ended it); value is the status read
                     // as a signed number
};

struct outcome {
    outcome_kind kind = outcome_kind::rsync_exit;
    int value = RERR_OK;
    bool operator==(const outcome&) const = default;
};

constexpr outcome rsync_exited(int code)
{
    return {outcome_kind::rsync_exit, code};
}

constexpr outcome refused(refusal why)
{
    return {outcome_kind::refused, static_cast<int>(why)};
}

// The outcome of an rsync run: an exit status below 0x80000000 is rsync's exit code.
outcome outcome_of_run(const run_result& result);

enum class outcome_severity { success, error, partial };

struct outcome_entry {
    const char* message;
    outcome_severity severity;
};

// The table entry of an outcome, or nullptr for one the table does not name.
const outcome_entry* find_outcome(const outcome& result);

// Only rsync's own 0 is a success.
bool succeeded(const outcome& result);

// The number the log ("Errorcode: %d") and standard error show: the value, and
// -(128 + N) for signal N, as a signed exit status would read.
int errorcode(const outcome& result);

// The outcome line of a box, the one place every outcome's words come from: the table's
// message; "Killed by signal <N>"; and "Errorcode <errorcode>" for anything else.
std::string outcome_text(const outcome& result);

// The look an outcome gives: success for rsync's 0; warning for an rsync code that is
// not of error severity (codes absent from the table included); error for everything
// else: a refusal, and an rsync that never finished its work (not started, stopped,
// killed, crashed).
box_look look_of(const outcome& result);

// The text of a box whose rsync runs, before anything is known of its progress.
inline constexpr const char* running_text = "Working...";
