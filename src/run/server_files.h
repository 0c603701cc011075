// What the server holds below a directory's copies, file by file: read with a dry run of a
// pull (nothing is written), each item itemized, so that names of any kind come back
// exactly. The restore reads with it which wanted paths the server holds, which dated
// copies exist, and which files each copy holds.
#pragma once

#include <string>
#include <vector>

#include "exec/run_result.h"
#include "run/itemized.h"
#include "run/server_listing.h"

// True when rsync's error lines say only that entries are not on the server (the last
// one summing that up; a sender that stops at a missing folder may leave the connection
// reset behind it): the server was read, those entries are not there.
bool says_only_missing_entries(const std::string& errors);

struct server_files {
    run_result result;                // how rsync ended
    std::vector<rsync_item> items;    // what it showed, in its order
    std::string errors;               // its error output
    // True when everything was read but for entries the server does not hold (each named
    // in errors); false when rsync could not read the server (the reason: failure_reason).
    bool read = false;
};

// The items below the entries (listed_entry: the part after the "./" mark is each item's
// path), one level (a folder's own entries for an entry ending in "/"), or everything
// below with recursive. The entries go to rsync in list_file (NUL-separated); empty_folder
// is a local folder that rsync is only told of (rsync's form, final "/").
server_files read_server_files(const server_login& login, const std::vector<std::string>& entries,
                               bool recursive, const std::string& list_file,
                               const std::string& empty_folder);

// Writes the entries into the file, each ended by a NUL byte; false when it cannot.
bool write_entry_list(const std::string& path, const std::vector<std::string>& entries);

// rsync's words for why the server could not be read.
std::string failure_reason(const server_files& files);
