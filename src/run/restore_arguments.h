// The rsync argument texts of a restore: pulls from the server's copies into a local
// folder that delete nothing and keep every local file they replace.
#pragma once

#include <string>

#include "run/rsync_arguments.h"

// What every restore pull passes. Archive mode keeps times, permissions and links; names
// are printed unescaped apart from control characters; interrupted files resume from
// the partial folder (whose files rsync then never sends); the same time limits as a run.
// Never --delete: a restore removes nothing local.
constexpr const char* restore_fixed_options =
    "-a -8 --partial-dir=.rsync-partial --contimeout=60 --timeout=600";

// The ending of a local file that a restore replaced, kept beside the restored one:
// ".before-restore-<stamp>" with the restore's start.
std::string kept_aside_suffix(const std::string& stamp);

// Where a directory's copies lie in the daemon's module: the address of the module's top
// ("login@host::module/"), the folder below it that holds actual/ (the share's folders
// and the hostpath, as the run's destination joins them) and the one that holds backup/
// (the hostpath alone: the run's backup folder is absolute in the module); "" at the top.
struct server_place {
    std::string module_top;
    std::string mirrors_parent;
    std::string backups_parent;
};
server_place place_of(const rsync_job_settings& job);

// One copy of the directory below its parent folder, without a final "/":
// "actual/<label>" for the mirror ("" as dated_folder), "backup/<label>/<stamp>" for a
// dated copy.
std::string copy_below_place(const std::string& label, const std::string& dated_folder);

// The folder below the module's top that holds the copy's first folder (actual/ or
// backup/).
std::string copy_parent(const server_place& place, const std::string& dated_folder);

// The copy below the module's top.
std::string copy_folder(const server_place& place, const std::string& label,
                        const std::string& dated_folder);

// The folder of the directory's dated copies below the module's top.
std::string dated_copies_folder(const server_place& place, const std::string& label);

// One entry of a list of files to pull from the module's top: a folder below the top, then
// a path below it after a "./" mark, so that the file lands at that path below the local
// folder (listed_entry(copy_folder(...), path) brings a file of a copy to its place in
// the directory). It starts with "./" so that no entry is ever read as a comment.
std::string listed_entry(const std::string& before_mark, const std::string& after_mark);

struct restore_pull {
    std::string source;       // a copy's address with a final "/", or the module's top
    std::string files_from;   // rsync form of the list of entries (NUL-separated); "": all
    bool recursive = false;   // listed folders bring everything below them
    std::string destination;  // rsync form of the local folder, with a final "/"
    std::string stamp;        // the restore's start, for the kept-aside ending
    bool dry_run = false;     // say what would be done, change nothing
    bool progress = false;    // rsync's progress records too (--info=progress2)
};

// The argument text of one pull; each item printed as rsync_item_format says. A restore
// marker on the server (none should be there) never arrives to block the next run.
std::string restore_arguments(const restore_pull& pull);
