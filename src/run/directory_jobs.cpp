// The directory jobs of a run.
#include "run/directory_jobs.h"

#include <chrono>
#include <set>
#include <string>

#include "exec/rsync_path.h"
#include "exec/runner.h"
#include "platform/app_log.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/special_folders.h"
#include "run/config.h"
#include "run/destinations.h"
#include "run/rsync_arguments.h"
#include "run/rsync_progress.h"
#include "run/run_state.h"
#include "screen/box_column.h"
#include "screen/screen.h"
#include "screen/status_line.h"

namespace {

constexpr int directory_sections = 1024;

// Counts a job's outcome; a failure is also kept for the report at the end of the jobs.
void count_outcome(const std::string& section, const std::string& label,
                   const std::string& local_path, int code)
{
    if (code == 0) {
        the_run.succeeded += 1;
        return;
    }
    the_run.failed += 1;
    the_run.failures.push_back({section, label, local_path, code});
}

// Keeps line_y below the newest box of the column.
void follow_column()
{
    the_run.line_y = line_below_boxes(the_run.boxes);
}

// Paints an outcome that needs no rsync run as a new box, counts it as failed and logs
// it like the outcome of a run.
void report_without_run(const std::string& section, const std::string& shown_path,
                        const std::string& label, const std::string& local_path, int code)
{
    count_outcome(section, label, local_path, code);
    add_box(the_run.boxes, shown_path, label, code);
    follow_column();
    log_line("Errorcode: %d", code);
}

// Runs rsync while its box shows the files sent so far and the time taken, read from
// the lines rsync appends to its log during this run.
int run_rsync_showing_progress(const std::string& arguments, const std::string& log_path)
{
    rsync_log_follower log = follow_rsync_log(log_path);
    const auto started = std::chrono::steady_clock::now();
    auto show_progress = [&] {
        const bool readable = read_new_log_lines(log);
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - started);
        repaint_running_box(progress_text(
            readable ? std::optional<std::uint64_t>(log.lines.files_sent) : std::nullopt,
            static_cast<std::uint64_t>(elapsed.count())));
    };
    return result_number(run_program(rsync_program_name(), arguments, the_run.bin_dir,
                                     abort_requested, show_progress));
}

}  // namespace

void run_directory_jobs()
{
    const server_defaults& defaults = the_run.defaults;
    // The server folders claimed so far in this run: rsync mirrors with --delete, so a
    // second directory mirroring into the same folder would delete the first one's copy.
    std::set<std::string> claimed_destinations;
    the_run.boxes = start_box_column(the_run.line_y, prompt_line_y());
    for (int index = 0; index < directory_sections; ++index) {
        // Once the run is asked to stop, no further directory is tried.
        if (abort_was_requested())
            return;
        std::string section = "dir" + std::to_string(index);
        std::string path = config_value(section, "path", "");
        std::string label = config_value(section, "label", "");
        rsync_job_settings job;
        job.label = label;
        job.host = config_value(section, "host", defaults.host);
        job.share = config_value(section, "share", defaults.share);
        job.hostpath = config_value(section, "hostpath", defaults.hostpath);
        job.login = config_value(section, "login", defaults.login);
        std::string password = config_value(section, "password", defaults.password);

        // An entry without a path or a label is switched off.
        if (path.empty() || label.empty())
            continue;

        set_env_utf8("RSYNC_PASSWORD", password);

        // A folder name that cannot be expanded (a typo, or a folder this machine does
        // not have) would leave the directory unsaved while the run reports success: it
        // is a bad directory, shown as written.
        std::string local_path;
        if (expand_special_folders(path, local_path) != 0) {
            log_line("Trying directory: %s", path.c_str());
            report_without_run(section, path, label, path, outcome_bad_directory);
            continue;
        }

        log_line("Trying directory: %s", local_path.c_str());

        // A label that would not name a folder of its own below actual/ would mirror into
        // (and delete from) other directories' copies, or outside actual/ altogether.
        if (!label_is_safe(label)) {
            report_without_run(section, local_path, label, local_path, outcome_bad_label);
            continue;
        }
        // The first directory to name a folder claims it, whether or not it can run today,
        // so the same directory keeps the folder from run to run.
        bool used_twice = !job.host.empty() && !job.share.empty() &&
                          !claimed_destinations.insert(destination_key(job)).second;

        // A directory that is missing, or that rsync cannot be given as a local path,
        // is a bad directory: rsync never starts with anything but the directory itself.
        std::string source;
        if (check_directory(local_path.c_str()) != directory_ok ||
            to_rsync_path(local_path, true, source) != 0) {
            report_without_run(section, local_path, label, local_path, outcome_bad_directory);
            continue;
        }

        if (job.host.empty() || job.share.empty()) {
            report_without_run(section, source, label, local_path,
                               job.host.empty() ? outcome_host_missing : outcome_share_missing);
            continue;
        }
        if (used_twice) {
            report_without_run(section, source, label, local_path, outcome_label_used_twice);
            continue;
        }

        int box = add_running_box(the_run.boxes, source, label);
        follow_column();

        job.source = source;
        job.keep_backups = backup_enabled(config_value(section, "backup", ""));
        int result;
        std::string arguments;
        const std::string log_path = rsync_log_name(the_run.log_dir, label, the_run.start_time);
        if (to_rsync_path(log_path, false, job.log_file) == 0 &&
            (arguments = build_rsync_arguments(job, the_run.start_time)).size() <=
                max_rsync_arguments) {
            result = run_rsync_showing_progress(arguments, log_path);
        } else {
            // Too long to hand over whole: refused rather than cut into another meaning.
            result = outcome_bad_directory;
        }

        repaint_box(the_run.boxes, box, result);
        count_outcome(section, label, local_path, result);
        log_line("Errorcode: %d", result);
    }
}
