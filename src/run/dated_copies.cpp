// Removing the dated copies that a good backup leaves older than the directory keeps them.
#include "run/dated_copies.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/standard_error.h"
#include "run/outcome.h"
#include "run/outcome_report.h"
#include "run/retention.h"
#include "run/rsync_progress.h"
#include "run/run_state.h"

namespace {

// Far more than the lines of a label's dated folders or of their removal.
constexpr std::size_t most_log_bytes = 16u << 20;

// Runs rsync with the arguments; what it appended to the directory's day log comes back
// in appended.
outcome run_rsync_logged(const directory_plan& plan, const std::string& arguments,
                         std::string& appended)
{
    const rsync_log_follower log = follow_rsync_log(plan.log_path);
    const outcome result = outcome_of_run(
        run_program(rsync_program_name(), arguments, the_run.bin_dir, abort_requested));
    appended = appended_log_text(log, most_log_bytes);
    return result;
}

// Logs a listing or removal that did not succeed and warns whoever started the run.
void report_failure(const directory_entry& entry, const directory_plan& plan,
                    const std::string& reason)
{
    log_line("Dated copies not removed: %s: %s", entry.label.c_str(), reason.c_str());
    write_standard_error("quorvel: warning: " + entry.section + " " +
                         one_line_text(entry.label, true) + " " +
                         one_line_text(plan.local_path, false) +
                         ": dated copies not removed: " + reason + "\n");
}

std::string words_of(const outcome& result)
{
    return outcome_text(result) + " (" + std::to_string(errorcode(result)) + ")";
}

// A folder of its own, made empty for this removal alone, in the temporary directory:
// its rsync form with a final "/", and its local path. Nothing when none can be made.
std::optional<std::pair<std::string, std::string>> make_empty_folder()
{
    const std::string base = temporary_directory() + "/quorvel-empty-" +
                             format_utc(the_run.start_time, utc_text_form::folder_stamp);
    // A name that is taken already belongs to someone else: never used, whatever it holds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = base + "-" + std::to_string(attempt);
        if (!make_directory(path, directory_access::owner_only))
            continue;
        std::string form;
        if (to_rsync_path(path, true, form) == 0)
            return std::make_pair(form, path);
        remove_empty_directory(path);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int remove_old_dated_copies(const directory_entry& entry, const directory_plan& plan)
{
    if (plan.keep_days == 0)
        return 0;
    std::string listed;
    const outcome listing =
        run_rsync_logged(plan, dated_copies_listing_arguments(plan.job, plan.job.log_file), listed);
    if (!succeeded(listing)) {
        report_failure(entry, plan, words_of(listing));
        return 0;
    }
    const std::vector<std::string> names = dated_copies_to_remove(
        dated_folders_listed(plan.job, listed), the_run.start_time, plan.keep_days);
    if (names.empty())
        return 0;

    const auto empty_folder = make_empty_folder();
    if (!empty_folder) {
        report_failure(entry, plan, "no empty folder could be made in " + temporary_directory());
        return 0;
    }
    std::string removal_lines;
    const outcome removal = run_rsync_logged(
        plan,
        dated_copies_removal_arguments(plan.job, empty_folder->first, plan.job.log_file, names),
        removal_lines);
    remove_empty_directory(empty_folder->second);

    // Only what rsync reports deleting counts, oldest first.
    const std::vector<std::string> deleted = dated_folders_removed(removal_lines);
    int removed = 0;
    for (const std::string& name : names) {
        if (std::find(deleted.begin(), deleted.end(), name) == deleted.end())
            continue;
        log_line("Removed dated copy: %s/%s", entry.label.c_str(), name.c_str());
        ++removed;
    }
    if (!succeeded(removal))
        report_failure(entry, plan, words_of(removal));
    return removed;
}
