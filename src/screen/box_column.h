// The column of status boxes below the header: where each directory's box stands, and
// the scrolling that keeps the newest box and the summary line above the prompt line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/status_box.h"

constexpr int box_step = 25;           // rows from one box's line to the next
constexpr int summary_line_gap = 15;   // rows from the line below the boxes to the summary
constexpr int text_line_height = 8;    // rows of one line of the library's font

// What a box shows besides its look and text, which repainting it hands over anew.
struct status_box {
    std::string path;
    std::string label;
};

struct box_column {
    int first_line_y = 0;           // line of the top slot
    int slots = 1;                  // boxes shown at once
    std::vector<status_box> boxes;  // every box, in the order added
};

// A column whose first box goes at first_line_y. It shows as many boxes at once as fit
// with the summary line below the last of them still above the prompt line at
// prompt_y; at least one.
box_column start_box_column(int first_line_y, int prompt_y);

// The line where the box with this number now stands; nothing once it has scrolled out.
std::optional<int> box_line_y(const box_column& column, int box);

// The line just below the newest box (the first line when there is none): where the
// next box would go if nothing scrolled, and where the summary's gap starts.
int line_below_boxes(const box_column& column);

// Adds a box and paints it in the look with text as its second line, in the column's
// next slot. When all slots are taken, the shown boxes first move up by one box, so the
// newest box and the summary below it stay in sight and the header and prompt are never
// painted over. Returns the box's number.
int add_box(box_column& column, const std::string& path, const std::string& label,
            const box_look& look, const std::string& text);

// add_box for a box whose rsync starts now: painted in the running look, and the running
// box that repaint_running_box updates. Only a new box makes the column move, so the
// running box keeps its place until it is painted again.
int add_running_box(box_column& column, const std::string& path, const std::string& label,
                    const std::string& text);

// Paints the box again in the look with text, where it stands now (nothing when it has
// scrolled out of sight).
void repaint_box(const box_column& column, int box, const box_look& look,
                 const std::string& text);
