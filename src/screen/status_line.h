// The status box of one configured directory and the table of outcome texts.
#pragma once

#include <string>

// Outcome codes of the program's own, beside rsync's exit codes.
constexpr int outcome_running = -1;
constexpr int outcome_bad_directory = 500;
constexpr int outcome_host_missing = 501;
constexpr int outcome_share_missing = 502;
constexpr int outcome_bad_label = 503;          // the label would not name a folder of its own
constexpr int outcome_label_used_twice = 504;   // an earlier directory writes into the same folder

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

// A colour as red, green and blue, turned into a pixel value only when drawn.
struct rgb {
    int red, green, blue;
    bool operator==(const rgb&) const = default;
};

// Frame and fill colour of a box.
struct box_look {
    rgb frame;
    rgb fill;
    bool operator==(const box_look&) const = default;
};

// The look a code gives: running for a negative code, success for 0, error for a code
// of severity 1, warning for any other code (codes absent from the table included).
box_look look_of(int code);

// The outcome line of a box: "Working..." for a negative code, the table's message, or
// "Errorcode <code>" for a code the table does not name.
std::string outcome_text(int code);

// Where the entry line's parts go in a screen of the given width.
struct entry_line_layout {
    std::string entry_text;  // "Entry <label> ", the label cut on a whole character to fit
    std::string tail;        // the shown path's longest fitting tail; empty: nothing drawn
    bool cut = false;        // the tail is only part of the shown path: "..." goes before it
    int tail_x = 0;          // left edge of the tail
    int dots_x = 0;          // left edge of "..." when cut
};

// Measures the entry text and the shown path's tails in the library's font and places
// them; the tail starts on a whole UTF-8 character and ends at screen_width - 13.
entry_line_layout lay_out_entry_line(int screen_width, const std::string& path,
                                     const std::string& label);

// Paints the box at line_y: frame and fill in the look the code gives, the entry line
// ("Entry <label> " and the shortened path) and the outcome text.
void paint_status(int line_y, const std::string& path, const std::string& label, int code);

// Draws "Entry <label> " on the left and the path's longest fitting tail on the right
// (preceded by "..." when cut). Called inside paint_status's screen lock.
void draw_entry_line(int line_y, const std::string& path, const std::string& label);
