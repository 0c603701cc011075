// What the server keeps of one directory, read from listings: its mirror
// (actual/<label>/), its dated copies (backup/<label>/<stamp>/, one per run that replaced
// or deleted something) and the versions of one file or folder across them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/server_listing.h"

// Paths inside a directory are written as the server stores them: "/" between the
// names, relative to the directory's top, no "." or ".." (see restore_paths.h); ""
// names the directory itself.

// The wanted paths of a listing of the mirrors folder that shows whether the label's
// mirror exists, and the path inside it.
std::vector<std::vector<path_part>> mirror_paths(const std::string& label,
                                                 const std::string& inside = {});

// The wanted paths of a listing of the backups folder that shows the label's dated
// copies, and the path inside each.
std::vector<std::vector<path_part>> dated_copy_paths(const std::string& label,
                                                     const std::string& inside = {});

// True when the listing of mirror_paths shows the label's folder.
bool mirror_listed(const std::vector<server_entry>& entries, const std::string& label);

// The names of the label's dated copies in a listing of dated_copy_paths, newest first
// (stamps sort by their text; any other folder name sorts the same way).
std::vector<std::string> dated_copy_names(const std::vector<server_entry>& entries,
                                          const std::string& label);

// One version of a file or folder on the server.
struct file_version {
    std::string held_in;  // "current" for the mirror, else the dated copy's name
    server_entry entry;
};

// The versions of the path: the mirror's copy ("current") and then each dated copy that
// holds it, newest first.
std::vector<file_version> versions_of(const std::vector<server_entry>& mirror_entries,
                                      const std::vector<server_entry>& dated_entries,
                                      const std::string& label, const std::string& inside);
