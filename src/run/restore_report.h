// What a restore tells its user: a line for each file it restores and each local file it
// keeps aside, while rsync works, and a last line with the counts and bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "run/itemized.h"

struct restore_tally {
    std::uint64_t files = 0;        // files, links and special files written (or to write)
    std::uint64_t bytes = 0;        // their sizes
    std::uint64_t kept_aside = 0;   // local files kept beside the restored ones
    std::set<std::string> written;  // the paths counted in files
};

// Counts an item of a restore pull and gives its line ("restoring <path>"), or none for
// an item that writes no file (a folder, attributes set again on a file that is the
// same). replaces_local: a local file at the path is replaced, and kept aside first; its
// line comes before ("keeping <path> as <path><suffix>"), a folder's too. With dry_run
// the lines say "would ...". Paths are shown on one line each, quoted when they hold
// what a terminal would not show as it is.
std::string restore_item_lines(restore_tally& tally, const rsync_item& item,
                               bool replaces_local, const std::string& suffix, bool dry_run);

// True for an item whose local file rsync replaces and so keeps aside: a file written over
// one that is there ("+" marks what the local side does not have).
bool replaces_local_file(const rsync_item& item);

// The last line: "Restored 12 files (1,234,567 bytes); 1 local file kept aside." (or
// "Would restore ... Nothing was changed." for a dry run).
std::string restore_summary(const restore_tally& tally, bool dry_run);

// The last line of a restore that did not finish: "Restored 3 files; 1 did not come
// back; 2 local files kept aside."
std::string restore_partial_summary(std::uint64_t back, std::uint64_t not_back,
                                    std::uint64_t kept_aside);
