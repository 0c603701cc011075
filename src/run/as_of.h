// Which copy of each file a restore "as of" a time brings back. The server keeps the
// mirror (actual/<label>/) and, for every run with dated copies on, the files that run
// replaced or deleted (backup/<label>/<stamp>/). A file as it was at a time is therefore
// the copy in the earliest dated folder at or after that time that holds it, or else
// the mirror's copy. Nothing records when a file first appeared, so a file created after
// the time comes back too, as it is now.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The sentence every restore as of a time prints.
constexpr const char* text_as_of_creations =
    "The server keeps no record of when a file first appeared, so files created after "
    "that time come back too, as they are now.";

// The stamp "YYYY-MM-DD_hhmmss" of a time written "YYYY-MM-DD" (its midnight) or
// "YYYY-MM-DD_hhmmss", as dated folders are named (UTC). No value for anything else,
// or a date or time that does not exist (2026-02-30, 24:00:00).
std::optional<std::string> as_of_stamp(const std::string& written);

// True when the name is a dated folder's: a stamp as_of_stamp gives back unchanged.
bool is_dated_folder_name(const std::string& name);

// The dated folders at or after the stamp, earliest first; other names are left out.
std::vector<std::string> dated_folders_from(const std::vector<std::string>& names,
                                            const std::string& stamp);

// Where a restored file comes from: a dated folder, or the mirror ("").
struct as_of_choice {
    std::string dated_folder;  // "" for the mirror
    std::string path;          // below the directory's top
};

// One file for each path: from the first of dated_folders (earliest first) whose files
// hold it, else from the mirror. files_in_dated lists each dated folder's files, keyed
// by folder; mirror_files the mirror's. Paths outside every folder are not chosen.
// The result is grouped by source: each dated folder that gives a file once, in the
// order given, then the mirror, each group's paths sorted.
std::vector<as_of_choice> choose_as_of_copies(
    const std::vector<std::string>& dated_folders,
    const std::map<std::string, std::vector<std::string>>& files_in_dated,
    const std::vector<std::string>& mirror_files);
