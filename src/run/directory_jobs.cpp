// The directory jobs of a run: each planned directory painted, run and logged.
#include "run/directory_jobs.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/pause.h"
#include "run/config_keys.h"
#include "run/dated_copies.h"
#include "run/directory_plan.h"
#include "run/outcome.h"
#include "run/retention.h"
#include "run/rsync_progress.h"
#include "run/rsync_reason.h"
#include "run/run_state.h"
#include "run/server_trouble.h"
#include "run/switches.h"
#include "screen/box_column.h"
#include "screen/screen.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The most of rsync's log read after it ended, looking for its reason; a log that grew
// past that while nobody read it keeps its reason untold.
constexpr std::uintmax_t most_log_bytes_after_end = 64u << 20;

// How long the wait for a busy server sleeps between looks at a stop request.
constexpr int busy_wait_slice_ms = 100;

// How one rsync run of a directory ended, with rsync's own words for a failure.
struct job_end {
    outcome result;
    std::optional<std::string> reason;
};

// Counts a job's outcome, keeps a failure for the report at the end of the jobs and
// logs the outcome's number and, on a line of its own, rsync's reason.
void count_outcome(const directory_entry& entry, const directory_plan& plan, const job_end& end)
{
    if (succeeded(end.result)) {
        the_run.succeeded += 1;
    } else {
        the_run.failed += 1;
        the_run.failures.push_back(
            {entry.section, entry.label, plan.local_path, end.result, end.reason});
    }
    log_line("Errorcode: %d", errorcode(end.result));
    if (end.reason)
        log_line("Reason: %s", end.reason->c_str());
}

// The box's second line for an outcome: its words, then rsync's reason.
std::string box_text(const job_end& end)
{
    return outcome_text(end.result) + (end.reason ? ": " + *end.reason : std::string());
}

std::uint64_t seconds_since(clock_type::time_point start)
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(clock_type::now() - start).count());
}

// A number from 0 to 1 that differs from run to run and machine to machine, so that
// clients refused together spread their next tries.
double jitter()
{
    static std::minstd_rand generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// Logs each yes/no key of the section whose value is neither, which counts as off.
void log_unclear_switches(const std::string& section)
{
    for (const unclear_switch& unclear : unclear_switches(section))
        log_line("%s", unclear_switch_text(unclear).c_str());
}

// Keeps line_y below the newest box of the column.
void follow_column()
{
    the_run.line_y = line_below_boxes(the_run.boxes);
}

// Runs rsync once while its box shows the files sent so far and the time since the
// directory's first try, read from the lines rsync appends to its log during this run,
// and the bytes of a file on its way, read from rsync's own progress report.
// A failure comes back with the first error rsync wrote to its log.
job_end run_rsync_once(const directory_entry& entry, const directory_plan& plan,
                       clock_type::time_point started)
{
    rsync_log_follower log = follow_rsync_log(plan.log_path);
    auto show_progress = [&](const std::string& output_end) {
        const bool readable = read_new_log_lines(log);
        repaint_running_box(progress_text(
            readable ? std::optional<std::uint64_t>(log.lines.files_sent) : std::nullopt,
            seconds_since(started), file_in_flight_of(output_end)));
    };
    job_end end{outcome_of_run(run_program_watching_output(rsync_program_name(), plan.arguments,
                                                           the_run.bin_dir, abort_requested,
                                                           show_progress)),
                std::nullopt};
    if (!succeeded(end.result)) {
        read_rest_of_log(log, most_log_bytes_after_end);
        if (log.lines.first_error)
            end.reason = shown_reason(*log.lines.first_error, entry.password);
    }
    return end;
}

// Waits the pause before the next try at a busy server while the box says so. False
// when a stop request ended the wait, which it does at once.
bool wait_for_busy_server(int pause_ms, int next_try, clock_type::time_point started)
{
    const auto until = clock_type::now() + std::chrono::milliseconds(pause_ms);
    std::uint64_t shown = ~std::uint64_t{0};
    while (clock_type::now() < until) {
        if (abort_was_requested())
            return false;
        if (seconds_since(started) != shown) {
            shown = seconds_since(started);
            repaint_running_box(busy_wait_text(next_try, shown));
        }
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now()).count();
        pause_milliseconds(static_cast<int>(std::clamp<long long>(left, 1, busy_wait_slice_ms)));
    }
    return !abort_was_requested();
}

// Runs rsync for the directory. A daemon that has all the connections it takes is asked
// again after growing pauses (busy_retry_pause_ms), each refused try logged; any other
// end is the directory's.
job_end run_rsync(const directory_entry& entry, const directory_plan& plan)
{
    const auto started = clock_type::now();
    std::optional<clock_type::time_point> first_refusal;
    for (int refused_tries = 1;; ++refused_tries) {
        job_end end = run_rsync_once(entry, plan, started);
        if (!busy_server_refusal(end.result, end.reason))
            return end;
        if (!first_refusal)
            first_refusal = clock_type::now();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            clock_type::now() - *first_refusal);
        const std::optional<int> pause =
            busy_retry_pause_ms(refused_tries, static_cast<int>(waited.count()), jitter());
        if (!pause) {
            log_line("Server busy, no more tries: %s", end.reason->c_str());
            return end;
        }
        log_line("Server busy, next try in %.1f s: %s", *pause / 1000.0, end.reason->c_str());
        if (!wait_for_busy_server(*pause, refused_tries + 1, started))
            return {outcome_of_run(run_aborted), std::nullopt};
    }
}

// Paints, runs (unless refused), counts and logs one planned directory. A host that did
// not answer an earlier directory of the run is not waited for again: its later
// directories start no rsync.
void carry_out(const directory_entry& entry, const directory_plan& plan, silent_hosts& silent)
{
    std::optional<refusal> refused_now = plan.refused;
    if (!refused_now && host_was_silent(silent, entry.host))
        refused_now = refusal::server_silent;
    if (refused_now) {
        const job_end end{refused(*refused_now), std::nullopt};
        add_box(the_run.boxes, plan.shown_path, entry.label, look_of(end.result), box_text(end));
        follow_column();
        count_outcome(entry, plan, end);
        return;
    }
    const int box = add_running_box(the_run.boxes, plan.shown_path, entry.label, running_text);
    follow_column();
    const job_end end = run_rsync(entry, plan);
    if (server_did_not_answer(end.result))
        remember_silent_host(silent, entry.host);
    repaint_box(the_run.boxes, box, look_of(end.result), box_text(end));
    count_outcome(entry, plan, end);
    // Only a backup that succeeded whole makes the old dated copies unneeded.
    if (!succeeded(end.result))
        return;
    if (const int removed = remove_old_dated_copies(entry, plan))
        repaint_box(the_run.boxes, box, look_of(end.result),
                    text_after_removals(outcome_text(end.result), removed));
}

}  // namespace

void run_directory_jobs()
{
    const run_context context = this_run_context();
    const local_side local = this_machine();
    destination_claims claims;
    silent_hosts silent;
    the_run.boxes = start_box_column(the_run.line_y, prompt_line_y());
    log_unclear_switches("default");
    for (int index = 0; index < numbered_entries; ++index) {
        // Once the run is asked to stop, no further directory is tried.
        if (abort_was_requested())
            return;
        const directory_entry entry =
            read_directory_entry("dir" + std::to_string(index), the_run.defaults);
        const std::optional<directory_plan> plan = plan_directory(entry, claims, local, context);
        if (!plan)
            continue;
        // Every directory that is tried sets the password, refused or not: the post-run
        // commands see the last one.
        set_env_utf8("RSYNC_PASSWORD", entry.password);
        log_line("Trying directory: %s", plan->local_path.c_str());
        log_unclear_switches(entry.section);
        // The box says only that the exclude file failed; the log says which one.
        if (plan->refused == refusal::bad_exclude_file)
            log_line("Exclude file not usable: %s", plan->exclude_file.c_str());
        // rsync's -x leaves these out without a word of its own.
        for (const std::string& point : plan->mounts_not_crossed)
            log_line("Mount point not crossed: %s", point.c_str());
        carry_out(entry, *plan, silent);
    }
}
