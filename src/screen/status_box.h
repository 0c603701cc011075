// The status box of one configured directory: its frame and fill, its entry line and
// the text it is handed.
#pragma once

#include <string>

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

// The look of a box whose rsync is still running (grey frame on white).
constexpr box_look running_look{{200, 200, 200}, {255, 255, 255}};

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

// The second line of a box as it is drawn in a screen of the given width: well-formed,
// and when wider than the box (from x 13 to screen_width - 13), cut on a whole character
// with "..." after it.
std::string fitted_box_text(int screen_width, const std::string& text);

// Paints the box at line_y in the look with text as its second line (fitted_box_text):
// frame and fill, the entry line ("Entry <label> " and the shortened path) and the text.
// Ends the running box, if any.
void paint_status(int line_y, const std::string& path, const std::string& label,
                  const box_look& look, const std::string& text);

// Paints the box at line_y in the running look with text as its second line and makes
// it the running box, which repaint_running_box updates while rsync runs.
void paint_running(int line_y, const std::string& path, const std::string& label,
                   const std::string& text);

// Paints the running box again in the running look with text as its second line (the
// progress of the transfer). The box keeps the place, path and label that paint_running
// gave it, so the caller never names a position. Does nothing when no box is running:
// paint_status ends the running box.
void repaint_running_box(const std::string& text);

// Draws "Entry <label> " on the left and the path's longest fitting tail on the right
// (preceded by "..." when cut). Called inside paint_status's screen lock.
void draw_entry_line(int line_y, const std::string& path, const std::string& label);
