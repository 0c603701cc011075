// The configuration check's reading of config.txt itself: sections and keys a run never
// reads, each reported at its line with the nearest name a run does read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run/config_reader.h"

// One problem a check found.
struct config_problem {
    int line = 0;          // the line of the file it concerns; 0 when it concerns no line
    std::string section;   // the section as written, brackets included; may be empty
    std::string key;       // may be empty
    std::string what;      // what is wrong, in words
    std::string file = "config.txt";  // the file it concerns, as the user knows it
};

// "<file>:<line>: [<section>] <key>: <what>"; the parts a problem lacks are left out
// ("config.txt:4: [dir01]: ...", "bin/rsync: ...").
std::string format_problem(const config_problem& problem);

// The name as a run compares it: letter case folded as the configuration reader folds it.
std::string folded_name(std::string_view name);

// The known name nearest to the written one (letter case ignored), when one is at most
// two edits away (a letter added, dropped, changed, or two neighbours swapped) and the
// names are not so short that any name would be that close; no value otherwise.
std::optional<std::string> nearest_name(std::string_view written,
                                        const std::vector<std::string>& known);

// The problems with the names of the file's lines: sections a run never reads (such as
// [dir01], [ dir1 ], [dir1024], [dirs]), keys their section does not read (lable, hots,
// cmd1024), keys above the first section, and keys given twice in one section (a run
// reads the first), in file order.
std::vector<config_problem> check_config_names(const std::vector<config_line>& lines);

// The lines of a file by their names, folded as a run compares them; the lines must
// outlive it.
struct config_line_index {
    std::unordered_map<std::string, const config_line*> keys;      // section + '\0' + key
    std::unordered_map<std::string, const config_line*> sections;  // "[name]"
};

config_line_index index_config_lines(const std::vector<config_line>& lines);

// The line that gives key in section (written without brackets; the first such line,
// which is the one a run reads), or nothing.
const config_line* find_config_line(const config_line_index& index, std::string_view section,
                                    std::string_view key);

// The first line that opens section (written without brackets), or nothing.
const config_line* find_section_line(const config_line_index& index, std::string_view section);
