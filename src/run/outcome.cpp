// The outcome table of the directory jobs and what each outcome reads and looks like.
#include "run/outcome.h"

namespace {

// find_outcome compares key with the whole outcome, kind and value, so rsync's code 500 and the
// refusal numbered 500 are different keys.
struct outcome_row {
    outcome key;
    outcome_entry entry;
};

// Builds the runner outcome for a run_result constant; the table's runner rows and
// outcome_of_run's default branch both use it, so their keys agree.
constexpr outcome runner_end(const run_result& result)
{
    return {outcome_kind::runner, result_number(result)};
}

constexpr outcome_severity success = outcome_severity::success;
constexpr outcome_severity error = outcome_severity::error;
constexpr outcome_severity partial = outcome_severity::partial;

// rsync's exit codes, the program's own refusals and the runner's own ends.
constexpr outcome_row outcome_table[] = {
    {rsync_exited(RERR_OK), {"Success", success}},
    {rsync_exited(RERR_SYNTAX), {"Syntax or usage error", error}},
    {rsync_exited(RERR_PROTOCOL), {"Protocol incompatibility", error}},
    {rsync_exited(RERR_FILESELECT), {"Errors selecting input/output files, dirs", error}},
    {rsync_exited(RERR_UNSUPPORTED), {"Requested  action  not supported", error}},
    {rsync_exited(RERR_STARTCLIENT), {"Error starting client-server protocol", error}},
    {rsync_exited(RERR_LOG_FAILURE), {"Daemon unable to append to log-file", error}},
    {rsync_exited(RERR_SOCKETIO), {"Error in socket I/O", error}},
    {rsync_exited(RERR_FILEIO), {"Error in file I/O", error}},
    {rsync_exited(RERR_STREAMIO), {"Error in rsync protocol data stream", error}},
    {rsync_exited(RERR_MESSAGEIO), {"Errors with program diagnostics", error}},
    {rsync_exited(RERR_IPC), {"Error in IPC code", error}},
    {rsync_exited(RERR_SIGNAL), {"Received SIGUSR1 or SIGINT", error}},
    {rsync_exited(RERR_WAITCHILD), {"Some error returned by waitpid()", error}},
    {rsync_exited(RERR_MALLOC), {"Error allocating core memory buffers", error}},
    {rsync_exited(RERR_PARTIAL), {"Partial transfer due to error", partial}},
    {rsync_exited(RERR_VANISHED), {"Partial transfer due to vanished source files", partial}},
    {rsync_exited(RERR_DEL_LIMIT), {"The --max-delete limit stopped deletions", error}},
    {rsync_exited(RERR_TIMEOUT), {"Timeout in data send/receive", error}},
    {rsync_exited(RERR_CONTIMEOUT), {"Timeout waiting for daemon connection", error}},
    {refused(refusal::bad_directory), {"Bad directory", error}},
    {refused(refusal::host_missing), {"Host entry is missing from config file!", error}},
    {refused(refusal::share_missing), {"Share entry is missing from config file!", error}},
    {refused(refusal::bad_label), {"Bad label", error}},
    {refused(refusal::label_used_twice), {"Label used twice", error}},
    {refused(refusal::unfinished_restore), {"Restore unfinished", error}},
    {refused(refusal::source_empty), {"Source is empty", error}},
    {refused(refusal::bad_exclude_file), {"Bad exclude file", error}},
    {refused(refusal::server_silent), {"Server did not answer earlier in this run", error}},
    {refused(refusal::bad_keepdays), {"Bad keepdays value", error}},
    {runner_end(run_failed_to_start), {"Could not start rsync", error}},
    {runner_end(run_exit_unreadable), {"Exit code unreadable", error}},
    {runner_end(run_aborted), {"Stopped", error}},
};

// The looks look_of returns; outcome_test.cpp compares against the same values.
constexpr box_look success_look{{128, 255, 128}, {230, 255, 230}};
constexpr box_look error_look{{255, 128, 128}, {255, 230, 230}};
constexpr box_look warning_look{{255, 255, 128}, {255, 255, 230}};

}  // namespace

outcome outcome_of_run(const run_result& result)
{
    switch (result.end) {
    case run_end::exited:
        // Below first_windows_error_status the status is rsync's exit code, listed or not:
        // exited_with(7) gives rsync_exited(7).
        if (result.code < first_windows_error_status)
            return rsync_exited(static_cast<int>(result.code));
        // From there up, result_number gives the signed reading: 0xC0000005 becomes -1073741819.
        return {outcome_kind::windows_status, result_number(result)};
    case run_end::killed_by_signal:
        // A signal keeps its own number here; errorcode makes it -(128 + N) only when a number is
        // shown.
        return {outcome_kind::signal, static_cast<int>(result.code)};
    default:
        // Not started, exit unreadable, stopped and no program become runner outcomes carrying
        // result_number's value; the first three match table rows.
        return runner_end(result);
    }
}

const outcome_entry* find_outcome(const outcome& result)
{
    // Rows are searched in order; the returned pointer points into the static table, so it stays
    // valid for the program's life.
    for (const outcome_row& row : outcome_table)
        if (row.key == result)
            return &row.entry;
    return nullptr;
}

bool succeeded(const outcome& result)
{
    return result == rsync_exited(RERR_OK);
}

int errorcode(const outcome& result)
{
    // Only a signal is renumbered: signal 9 gives result_number(killed_by_signal(9)), -137 in the
    // tests; every other kind shows its value as stored.
    if (result.kind == outcome_kind::signal)
        return result_number(killed_by_signal(result.value));
    return result.value;
}

std::string outcome_text(const outcome& result)
{
    if (const outcome_entry* entry = find_outcome(result))
        return entry->message;
    // With no row, a signal is named by its number and every other outcome (an unlisted rsync
    // code, a Windows status, no program) shows errorcode, e.g. "Errorcode 7".
    if (result.kind == outcome_kind::signal)
        return "Killed by signal " + std::to_string(result.value);
    return "Errorcode " + std::to_string(errorcode(result));
}

box_look look_of(const outcome& result)
{
    if (succeeded(result))
        return success_look;
    // Refusals, runner ends, signals and Windows statuses are errors whatever their row says.
    if (result.kind != outcome_kind::rsync_exit)
        return error_look;
    const outcome_entry* entry = find_outcome(result);
    // An rsync code looks like an error only when its row says error; partial rows (23, 24) and
    // codes with no row (7, 99) give the warning look.
    return entry != nullptr && entry->severity == outcome_severity::error ? error_look
                                                                           : warning_look;
}
