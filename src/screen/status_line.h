// The status box of one configured directory and the table of outcome texts.
#pragma once

#include <string>

// Outcome codes of the program's own, beside rsync's exit codes.
constexpr int outcome_running = -1;
constexpr int outcome_bad_directory = 500;
constexpr int outcome_host_missing = 501;
constexpr int outcome_share_missing = 502;

// Severity of an outcome.
constexpr int severity_success = 0;
constexpr int severity_error = 1;
constexpr int severity_partial = 2;

struct outcome_entry {
    const char* message;
    int severity;
};

// The table entry of a code, or nullptr for a code the table does not name.
const outcome_entry* find_outcome(int code);

// Paints the box at line_y: frame and fill in the look the code gives, the entry line
// ("Entry <label> " and the shortened path) and the outcome text.
void paint_status(int line_y, const std::string& path, const std::string& label, int code);

// Draws "Entry <label> " on the left and the path's longest fitting tail on the right
// (preceded by "..." when cut). Called inside paint_status's screen lock.
void draw_entry_line(int line_y, const std::string& path, const std::string& label);
