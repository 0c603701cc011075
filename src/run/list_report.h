// What --list prints: each directory's server location, mirror and dated copies, or the
// versions of one file or folder.
#pragma once

#include <string>
#include <vector>

#include "run/server_copies.h"

// One directory as the server showed it.
struct listed_directory {
    std::string label;
    std::string location;             // "login@host::share<hostpath>/actual/<label>/"
    bool listed = true;               // false: the server could not be listed
    bool mirror = false;
    std::vector<std::string> copies;  // the dated copies, newest first
    int keep_days = 0;                // the directory's keepdays; 0: kept for ever
    std::vector<std::string> expiring;  // the copies the next good run removes
};

// One line per directory (label, location, whether the mirror exists, how many dated
// copies), columns aligned, each followed by its dated copies one a line, indented; a
// copy the next good run removes says so.
std::string directories_report(const std::vector<listed_directory>& directories);

// A line naming the label, the path and where the mirror keeps it, then one line per
// version (where it is held, its size or kind, its modification time), columns aligned,
// and the number of versions.
std::string versions_report(const std::string& label, const std::string& path,
                            const std::string& location, const std::vector<file_version>& versions);
