// The directory jobs of a run.
#include "run/directory_jobs.h"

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
#include "run/run_state.h"
#include "screen/status_line.h"

namespace {

constexpr int directory_sections = 1024;
constexpr int box_height = 25;

bool aborted()
{
    return abort_requested.load(std::memory_order_relaxed);
}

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

// Paints an outcome that needs no rsync run, counts it as failed and moves down.
void report_without_run(const std::string& section, const std::string& shown_path,
                        const std::string& label, const std::string& local_path, int code)
{
    count_outcome(section, label, local_path, code);
    paint_status(the_run.line_y, shown_path, label, code);
    the_run.line_y += box_height;
}

}  // namespace

void run_directory_jobs()
{
    const server_defaults& defaults = the_run.defaults;
    // The server folders claimed so far in this run: rsync mirrors with --delete, so a
    // second directory mirroring into the same folder would delete the first one's copy.
    std::set<std::string> claimed_destinations;
    for (int index = 0; index < directory_sections; ++index) {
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

        std::string local_path;
        if (path.empty() || label.empty() || expand_special_folders(path, local_path) != 0) {
            if (aborted())
                return;
            continue;
        }

        set_env_utf8("RSYNC_PASSWORD", password);
        log_line("Trying directory: %s", local_path.c_str());

        // A label that would not name a folder of its own below actual/ would mirror into
        // (and delete from) other directories' copies, or outside actual/ altogether.
        if (!label_is_safe(label)) {
            report_without_run(section, local_path, label, local_path, outcome_bad_label);
            if (aborted())
                return;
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
            if (aborted())
                return;
            continue;
        }

        if (job.host.empty() || job.share.empty()) {
            report_without_run(section, source, label, local_path,
                               job.host.empty() ? outcome_host_missing : outcome_share_missing);
            continue;
        }
        if (used_twice) {
            report_without_run(section, source, label, local_path, outcome_label_used_twice);
            if (aborted())
                return;
            continue;
        }

        paint_status(the_run.line_y, source, label, outcome_running);

        job.source = source;
        job.keep_backups = backup_enabled(config_value(section, "backup", ""));
        int result;
        std::string arguments;
        if (to_rsync_path(rsync_log_name(the_run.log_dir, label, the_run.start_time), false,
                          job.log_file) == 0 &&
            (arguments = build_rsync_arguments(job, the_run.start_time)).size() <=
                max_rsync_arguments) {
            result = run_program("rsync", arguments, the_run.bin_dir, abort_requested);
        } else {
            // Too long to hand over whole: refused rather than cut into another meaning.
            result = outcome_bad_directory;
        }

        paint_status(the_run.line_y, source, label, result);
        count_outcome(section, label, local_path, result);
        log_line("Errorcode: %d", result);
        the_run.line_y += box_height;
        if (aborted())
            return;
    }
}
