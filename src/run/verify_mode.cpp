// quorvel --verify [<label> ...]: each directory compared with its mirror on the server by
// contents, with the run's selection, changing nothing.
#include "run/verify_mode.h"

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "run/directory_plan.h"
#include "run/mode_startup.h"
#include "run/mode_text.h"
#include "run/outcome.h"
#include "run/rsync_arguments.h"
#include "run/run_state.h"
#include "run/server_listing.h"
#include "run/verify_report.h"

namespace {

// The directories to compare: every one configured, or those of the labels.
std::vector<configured_directory> chosen_directories(const std::vector<std::string>& labels)
{
    // Labels are looked up among all configured directories, so the whole plan is built even when
    // only some directories are named.
    std::vector<configured_directory> all = plan_every_directory();
    if (labels.empty())
        return all;
    std::vector<configured_directory> chosen;
    // Directories are compared in the order the labels are given, and a label named twice is
    // compared twice.
    for (const std::string& label : labels) {
        const configured_directory* found = directory_labelled(all, label);
        // An unknown label ends the mode before any directory is compared.
        if (found == nullptr)
            end_mode(exit_code::fatal, "quorvel: " + unknown_label_text(all, label));
        chosen.push_back(*found);
    }
    return chosen;
}

enum class verdict { identical, differs, not_compared };

// Compares one directory and prints its lines.
verdict compare(const configured_directory& directory, std::size_t label_width)
{
    const std::string& label = directory.entry.label;
    // A refused plan is reported without running rsync.
    if (directory.plan.refused) {
        print_text(not_compared_line(label, label_width, outcome_text(refused(*directory.plan.refused))));
        return verdict::not_compared;
    }
    // Each directory sets its own password in the environment right before its rsync runs.
    set_env_utf8("RSYNC_PASSWORD", directory.entry.password);
    captured_output captured;
    run_result result = run_program_capturing(rsync_program_name(),
                                              comparison_arguments(directory.plan.job),
                                              the_run.bin_dir, abort_requested, captured);
    // A stop asked for while rsync ran ends the mode here, before that result is judged.
    end_mode_if_stopped();
    // Any exit other than 0, including a failure to start, makes the directory not compared. The
    // reason is built from the result and rsync's error output.
    if (result != exited_with(0)) {
        print_text(not_compared_line(label, label_width,
                                     listing_failure_reason(result, captured.errors)));
        return verdict::not_compared;
    }
    comparison found = read_comparison(captured.output);
    print_text(comparison_lines(label, label_width, found));
    return found.differences.empty() ? verdict::identical : verdict::differs;
}

}  // namespace

void run_verify_mode(const verify_request& request)
{
    // Start-up needs rsync, holds the home and takes a run's rights before any directory is
    // planned.
    start_mode({.rsync_required = true, .holds_home = true, .raises_rights = true});
    std::vector<configured_directory> directories = chosen_directories(request.labels);
    std::vector<std::string> labels;
    for (const configured_directory& directory : directories)
        labels.push_back(directory.entry.label);
    // The width is worked out once over every chosen label, so that all the lines align.
    const std::size_t width = label_column_width(labels);
    bool any_differs = false;
    bool all_compared = true;
    // Every directory is compared even after one fails, so each one gets its line.
    for (const configured_directory& directory : directories) {
        verdict v = compare(directory, width);
        any_differs = any_differs || v == verdict::differs;
        all_compared = all_compared && v != verdict::not_compared;
    }
    // A directory that was not compared outweighs any difference: with one differing and one not
    // compared, the end is fatal.
    if (!all_compared)
        end_mode(exit_code::fatal);
    end_mode(any_differs ? exit_code::needs_attention : exit_code::normal);
}
