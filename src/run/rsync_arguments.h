// The argument text of one rsync run: fixed options, the day's rsync log, the optional
// dated backup directory, the source and the daemon destination.
#pragma once

#include <string>
#include <vector>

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
// --progress reports on rsync's standard output how many bytes of the file on its way
// have gone, which the running box shows: a large file is seen to move.
constexpr const char* rsync_fixed_options =
    "-avzix --partial-dir=.rsync-partial --compress-level=9 --force --stats --delete "
    "--delete-excluded --delete-after --progress --contimeout=60 --timeout=600";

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
    bool keep_backups = false;   // the section's backup value switches dated copies on
    std::string source;          // rsync form of the local directory, with a final "/"
    std::string log_file;        // rsync form of the day's rsync log
    std::vector<std::string> excludes;  // rsync patterns, each an --exclude of its own
    std::string exclude_file;    // rsync form of a file of patterns; empty: none
    bool cross_mounts = false;   // drops -x: file systems mounted inside the source too
    bool hard_links = false;     // -H
    bool acls = false;           // -A
    bool xattrs = false;         // -X
    bool sparse = false;         // -S
};

// The options of the job: the fixed ones (without -x when it crosses mount points), then
// -H, -A, -X and -S as the job asks.
std::string rsync_options(const rsync_job_settings& job);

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

// What a run leaves out: a restore's marker (the run refuses a directory holding one at
// its top; one below it, left by a restore into a folder there, stays here too), then the
// job's excludes and exclude file. The comparison of --verify leaves out the same.
std::string selection_options(const rsync_job_settings& job);

// The full argument text: the options (rsync_options), --log-file, the dated backup folder,
// selection_options, the source and the destination. Values without blanks or quotes are
// inserted as they are; a piece holding one is quoted so it stays one argument, so a
// pattern never becomes an option of its own.
std::string build_rsync_arguments(const rsync_job_settings& job, const utc_time& start);

// The argument text of --verify's comparison of the job's source with its mirror: a dry
// run (-n) of the run's transfer by contents (-c), with archive mode, the run's file
// system limit and switches, partial folder and selection_options, and --delete (not
// --delete-excluded), so that what is only on the server shows and excluded files are no
// difference; only checksums cross the network. Each item is printed as rsync_item_format
// says, and the file count with --stats. A server that does not take the connection
// within ten seconds is reported as not answering. Names in the mirror's path that rsync
// would read as a pattern (*, ?, [) are escaped.
std::string comparison_arguments(const rsync_job_settings& job);

// The module and the folder in it: share and hostpath joined with one "/" when neither
// brings one ("m" and "ann" give "m/ann"), else as written ("bk/" and "ann" give "bk/ann").
std::string module_folder(const std::string& share, const std::string& hostpath);

// The mirror of the job on the daemon, "[login@]host::<module folder>/actual/<label>/",
// unquoted.
std::string rsync_destination(const rsync_job_settings& job);

// The dated backup folder "/<hostpath>/backup/<label>/YYYY-MM-DD_hhmmss/" of the run
// start. Always absolute in the module: rsync reads a relative one from the destination,
// which would put the kept files inside the mirror itself.
std::string backup_folder(const std::string& hostpath, const std::string& label,
                          const utc_time& start);

// The daemon address of a folder: "[login@]host::<folder>", the folder beginning with
// the module's name. Never holds a password.
std::string daemon_address(const rsync_job_settings& job, const std::string& folder);

// The folder of the job's server that holds the mirrors, "<module folder>/actual/":
// the directory's copy is its <label>/.
std::string mirrors_folder(const rsync_job_settings& job);

// The folder of the job's server that holds the labels' dated backup folders,
// "<module>/<hostpath>/backup/": the label's are its <label>/<stamp>/. It is where the
// run's backup folder puts them, absolute in the module that the destination names.
std::string backups_folder(const rsync_job_settings& job);

