// The decision for one configured directory, apart from running it: the rsync job it
// becomes, or why the program refuses it. The backup run and every mode that asks about
// a directory decide through plan_directory, so they can never disagree.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "run/outcome.h"
#include "run/rsync_arguments.h"
#include "run/run_state.h"

// One directory section as configured, values as written; every key but path, label
// and backup already holds its [default] value when the section gives none.
struct directory_entry {
    std::string section;  // such as "dir3"
    std::string path;
    std::string label;
    std::string host;
    std::string share;
    std::string hostpath;
    std::string login;
    std::string password;
    std::string backup;
    std::string allowempty;   // yes/no: an empty source may be mirrored
    std::string exclude;      // patterns, split like a command line
    std::string excludefrom;  // a file of patterns
    std::string crossmounts;  // yes/no: rsync enters file systems mounted inside the source
    std::string hardlinks;    // yes/no: rsync's -H
    std::string acls;         // yes/no: rsync's -A
    std::string xattrs;       // yes/no: rsync's -X
    std::string sparse;       // yes/no: rsync's -S
    std::string keepdays;     // as written, from [default] when the section gives none
};

// The section's keys: path, label, host, share, hostpath, login, password and backup in
// the order the run has always read them, then the others. Without a path or a label no
// run backs the section up, and the entry holds those two alone: most of the numbered
// sections a run looks at are not in the file at all.
directory_entry read_directory_entry(const std::string& section, const server_defaults& defaults);

// What a plan needs to know about this machine, asked only as the rules need it.
struct local_side {
    // The configured path with its %name% folders expanded; nothing when a name does
    // not resolve.
    std::function<std::optional<std::string>(const std::string& configured)> expand_path;
    // True when the path names an existing directory.
    std::function<bool(const std::string& local_path)> is_directory;
    // True when a restore into the directory has left its marker there, unfinished.
    std::function<bool(const std::string& local_path)> holds_restore_marker;
    // The form in which rsync takes the local path (with a final "/" when asked);
    // nothing when rsync cannot be given it.
    std::function<std::optional<std::string>(const std::string& local_path, bool final_slash)>
        rsync_path;
    // True when the directory can be read and holds nothing at all.
    std::function<bool(const std::string& local_path)> is_empty_directory;
    // The size of a file that can be read; nothing for a directory, pipe or device, or a
    // file that is missing or cannot be read.
    std::function<std::optional<std::uintmax_t>(const std::string& local_path)> readable_file_size;
    // The mount points inside the directory that rsync's -x does not enter.
    std::function<std::vector<std::string>(const std::string& local_path)> mounts_not_crossed;
};

// The answers of this machine.
local_side this_machine();

// What every directory of one run shares.
struct run_context {
    std::string log_dir;     // where the day's rsync logs go
    utc_time start_time;     // dates the logs and the backup folders
    std::string config_dir;  // the user's configuration folder: relative exclude files
};

// What the directories of this run share, from the run's state: the same for the run and
// every mode that plans its directories.
run_context this_run_context();

// The largest exclude file taken: a list of patterns ten thousand lines long is far
// below it, and rsync would hold a larger one in memory and match every file against it.
constexpr std::uintmax_t max_exclude_file_bytes = 1u << 20;

// The server folders claimed by the directories planned so far in one run, as
// destination_key writes them.
using destination_claims = std::set<std::string>;

struct directory_plan {
    std::string local_path;          // the configured path expanded (as written when it
                                     // does not expand): "Trying directory: %s"
    std::string shown_path;          // the path the box shows
    std::optional<refusal> refused;  // set: no rsync starts, and this is the outcome
    // The job as far as it could be worked out, complete when nothing is refused: the
    // source (empty when rsync cannot be given the directory), the destination's parts
    // and the rsync form of the day's log.
    rsync_job_settings job;
    std::string arguments;           // rsync's argument text
    std::string log_path;            // the day's rsync log, in the local form
    std::string exclude_file;        // the exclude file in the local form; empty: none
    // For a job that runs on its own file system: the mount points inside the source
    // that it leaves out.
    std::vector<std::string> mounts_not_crossed;
    int keep_days = 0;               // days dated copies are kept after a good run; 0: for ever
};

// The plan of one entry, or nothing for an entry without a path or a label (switched
// off: no box, no count, no log line). An entry of a host and share claims its server
// folder in claims, the first to name it keeps it (whether or not it can run today), so
// the same directory keeps its folder from run to run. The refusals, in the order they
// are looked at: a path whose folder name does not expand (shown as written), a bad
// label, a directory that does not exist or that rsync cannot be given (both shown in
// the local form), then, shown in rsync's form, a directory holding an unfinished
// restore's marker, a source with no entries at all (unless allowempty is on), a missing
// host, a missing share, a label whose folder an earlier entry claimed, an exclude file
// that cannot be read (or is larger than max_exclude_file_bytes), a keepdays value that
// is not a whole number of days from 0 to 36500, and a log path or argument text rsync
// cannot be given whole.
std::optional<directory_plan> plan_directory(const directory_entry& entry,
                                             destination_claims& claims,
                                             const local_side& local,
                                             const run_context& context);

// A configured directory and its plan.
struct configured_directory {
    directory_entry entry;
    directory_plan plan;
};

// Every directory section that names a path and a label, read and planned as a run reads
// and plans them on this machine now, in the run's order. For the modes that ask about the
// directories (a run plans each just before its job).
std::vector<configured_directory> plan_every_directory();

// The directory a mode names by its label: the first with exactly that label, else the
// first equal to it with ASCII letters folded (as the run compares labels); none when no
// label matches.
const configured_directory* directory_labelled(const std::vector<configured_directory>& all,
                                               const std::string& label);

// The words for a label no directory has: the label, then the labels there are (or that
// the configuration names none), each on a line of its own.
std::string unknown_label_text(const std::vector<configured_directory>& all,
                               const std::string& label);
