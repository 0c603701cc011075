// The directory jobs of a run: each planned directory painted, run and logged.
#include "run/directory_jobs.h"

#include <chrono>
#include <string>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "run/dated_copies.h"
#include "run/directory_plan.h"
#include "run/outcome.h"
#include "run/retention.h"
#include "run/rsync_progress.h"
#include "run/switches.h"
#include "run/run_state.h"
#include "screen/box_column.h"
#include "screen/screen.h"

namespace {

constexpr int directory_sections = 1024;

// Counts a job's outcome, keeps a failure for the report at the end of the jobs and
// logs the outcome's number.
void count_outcome(const directory_entry& entry, const directory_plan& plan,
                   const outcome& result)
{
    if (succeeded(result)) {
        the_run.succeeded += 1;
    } else {
        the_run.failed += 1;
        the_run.failures.push_back({entry.section, entry.label, plan.local_path, result});
    }
    log_line("Errorcode: %d", errorcode(result));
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

// Runs rsync while its box shows the files sent so far and the time taken, read from
// the lines rsync appends to its log during this run.
outcome run_rsync_showing_progress(const directory_plan& plan)
{
    rsync_log_follower log = follow_rsync_log(plan.log_path);
    const auto started = std::chrono::steady_clock::now();
    auto show_progress = [&] {
        const bool readable = read_new_log_lines(log);
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - started);
        repaint_running_box(progress_text(
            readable ? std::optional<std::uint64_t>(log.lines.files_sent) : std::nullopt,
            static_cast<std::uint64_t>(elapsed.count())));
    };
    return outcome_of_run(run_program(rsync_program_name(), plan.arguments, the_run.bin_dir,
                                      abort_requested, show_progress));
}

// Paints, runs (unless refused), counts and logs one planned directory.
void carry_out(const directory_entry& entry, const directory_plan& plan)
{
    if (plan.refused) {
        const outcome result = refused(*plan.refused);
        add_box(the_run.boxes, plan.shown_path, entry.label, look_of(result),
                outcome_text(result));
        follow_column();
        count_outcome(entry, plan, result);
        return;
    }
    const int box = add_running_box(the_run.boxes, plan.shown_path, entry.label, running_text);
    follow_column();
    const outcome result = run_rsync_showing_progress(plan);
    repaint_box(the_run.boxes, box, look_of(result), outcome_text(result));
    count_outcome(entry, plan, result);
    // Only a backup that succeeded whole makes the old dated copies unneeded.
    if (!succeeded(result))
        return;
    if (const int removed = remove_old_dated_copies(entry, plan))
        repaint_box(the_run.boxes, box, look_of(result),
                    text_after_removals(outcome_text(result), removed));
}

}  // namespace

void run_directory_jobs()
{
    const run_context context = this_run_context();
    const local_side local = this_machine();
    destination_claims claims;
    the_run.boxes = start_box_column(the_run.line_y, prompt_line_y());
    log_unclear_switches("default");
    for (int index = 0; index < directory_sections; ++index) {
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
        carry_out(entry, *plan);
    }
}
