// The argument text of one rsync run: fixed options, the day's rsync log, the optional
// dated backup directory, the source and the daemon destination.
#pragma once

#include <string>

#include "platform/clock.h"

// The options every run passes. Interrupted transfers keep their partial data in a
// hidden directory on the server, so the last good copy of a file is never replaced by
// a truncated one.
// The two limits are rsync's own, so that a server that never answers cannot hold up the
// run (a silent or --shutdown run above all) and the directories after it: a daemon that
// does not take the connection within 60 s ends rsync with code 35, and ten minutes
// without any data moving end it with code 30. rsync sends keep-alives while it works, so
// a slow transfer is never cut. Only --timeout ends a connection that was accepted and
// then never answered (after about one and a half times the limit).
constexpr const char* rsync_fixed_options =
    "-avzix --partial-dir=.rsync-partial --compress-level=9 --force --stats --delete "
    "--delete-excluded --delete-after --contimeout=60 --timeout=600";

// The two limits above, which every rsync run against the server passes.
constexpr const char* rsync_time_limits = "--contimeout=60 --timeout=600";

// Longest argument text the program hands to rsync; a longer one is refused, never cut.
constexpr std::size_t max_rsync_arguments = 4095;

struct rsync_job_settings {
    std::string label;
    std::string host;
    std::string share;
    std::string hostpath;
    std::string login;
    bool keep_backups = false;   // the section's backup value is "true" in any letter case
    std::string source;          // rsync form of the local directory, with a final "/"
    std::string log_file;        // rsync form of the day's rsync log
};

// Quotes one argument for the command-line splitting rules of the runner: wrapped in
// double quotes, a quote inside escaped with a backslash and backslashes before a quote
// doubled.
std::string quote_argument(const std::string& text);

// quote_argument when the text holds a blank, a tab or a double quote, else the text
// as it is.
std::string quote_if_needed(const std::string& text);

// The day's rsync log path "<log dir>/<label>-YYYY-MM-DD.log" of the run start date.
std::string rsync_log_name(const std::string& log_dir, const std::string& label,
                           const utc_time& start);

// The full argument text. Values without blanks or quotes are inserted as they are;
// a piece holding one is quoted so it stays one argument.
std::string build_rsync_arguments(const rsync_job_settings& job, const utc_time& start);

// The mirror of the job on the daemon, "[login@]host::<share><hostpath>/actual/<label>/",
// unquoted.
std::string rsync_destination(const rsync_job_settings& job);

// The dated backup folder "/<hostpath>/backup/<label>/YYYY-MM-DD_hhmmss/" of the run
// start. Always absolute in the module: rsync reads a relative one from the destination,
// which would put the kept files inside the mirror itself.
std::string backup_folder(const std::string& hostpath, const std::string& label,
                          const utc_time& start);

// True when the backup value switches dated backups on.
bool backup_enabled(const std::string& value);
