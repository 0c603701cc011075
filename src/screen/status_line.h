// The status box of one configured directory and the table of outcome texts.
#pragma once

#include <string>

// Outcome codes of the program's own, beside rsync's exit codes. A negative outcome is
// the command runner's result for an rsync that did not end by itself (see exec/runner.h).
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

// The text of a box before any outcome is known.
inline constexpr const char* running_text = "Working...";

// The look of a box whose rsync is still running (grey frame on white).
box_look running_look();

// The look an outcome gives: success for 0, error for a negative code (rsync could not
// be started, was stopped or was killed: it never finished its work) and for a code of
// severity 1, warning for any other code (codes absent from the table included).
box_look look_of(int code);

// The outcome line of a box, the one place every outcome's words come from: the
// table's message; for the runner's own results "Could not start rsync",
// "Exit code unreadable", "Stopped" (the close button), "Killed by signal <N>"; and
// "Errorcode <code>" for any other code, negative ones included.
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
// them; the tail starts on a whole UTF-8 character and ends at screen_width - 13. Label
// and path are shown with each malformed part of their UTF-8 as U+FFFD.
entry_line_layout lay_out_entry_line(int screen_width, const std::string& path,
                                     const std::string& label);

// Paints the box at line_y with its outcome: frame and fill in the look the code gives,
// the entry line ("Entry <label> " and the shortened path) and the outcome text. Any
// code is an outcome here, negative ones included; the running look is paint_running's.
void paint_status(int line_y, const std::string& path, const std::string& label, int code);

// Paints the box at line_y in the running look with "Working..." and makes it the
// running box, which repaint_running_box updates while rsync runs.
void paint_running(int line_y, const std::string& path, const std::string& label);

// Paints the running box again in the running look with text as its second line (the
// progress of the transfer). The box keeps the place, path and label that paint_running
// gave it, so the caller never names a position. Does nothing when no box is running:
// paint_status ends the running box.
void repaint_running_box(const std::string& text);

// Draws "Entry <label> " on the left and the path's longest fitting tail on the right
// (preceded by "..." when cut). Called inside paint_status's screen lock.
void draw_entry_line(int line_y, const std::string& path, const std::string& label);
