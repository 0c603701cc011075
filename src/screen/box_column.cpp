// The column of status boxes and its scrolling.
#include "screen/box_column.h"

#include <allegro.h>

#include <algorithm>


namespace {

// A box is painted from 3 rows above its line; its slot ends with the 2-row gap below it.
constexpr int box_top_offset = 3;

int first_shown(const box_column& column)
{
    return std::max(0, static_cast<int>(column.boxes.size()) - column.slots);
}

}  // namespace

box_column start_box_column(int first_line_y, int prompt_y)
{
    box_column column;
    column.first_line_y = first_line_y;
    // A box at line y fits when the summary, drawn below the line after it, ends above
    // the prompt line.
    const int last_line_room = prompt_y - text_line_height - summary_line_gap - box_step;
    column.slots = last_line_room < first_line_y ? 1 : (last_line_room - first_line_y) / box_step + 1;
    return column;
}

std::optional<int> box_line_y(const box_column& column, int box)
{
    const int top = first_shown(column);
    if (box < top || box >= static_cast<int>(column.boxes.size()))
        return std::nullopt;
    return column.first_line_y + (box - top) * box_step;
}

int line_below_boxes(const box_column& column)
{
    if (column.boxes.empty())
        return column.first_line_y;
    return column.first_line_y + (static_cast<int>(column.boxes.size()) - first_shown(column)) * box_step;
}

namespace {

// Makes room for one more box at the foot of the column and records it; returns its number.
int append_box(box_column& column, const std::string& path, const std::string& label)
{
    if (static_cast<int>(column.boxes.size()) >= column.slots) {
        // Moving the painted pixels costs one copy; painting every shown box again would
        // slow a run of a thousand quick directories several times over.
        const int top = column.first_line_y - box_top_offset;
        const int last_slot_top = top + (column.slots - 1) * box_step;
        acquire_screen();
        blit(screen, screen, 0, top + box_step, 0, top, SCREEN_W, (column.slots - 1) * box_step);
        rectfill(screen, 0, last_slot_top, SCREEN_W - 1, last_slot_top + box_step - 1,
                 makecol(255, 255, 255));
        release_screen();
    }
    column.boxes.push_back({path, label});
    return static_cast<int>(column.boxes.size()) - 1;
}

}  // namespace

int add_box(box_column& column, const std::string& path, const std::string& label,
            const box_look& look, const std::string& text)
{
    const int box = append_box(column, path, label);
    paint_status(*box_line_y(column, box), path, label, look, text);
    return box;
}

int add_running_box(box_column& column, const std::string& path, const std::string& label,
                    const std::string& text)
{
    const int box = append_box(column, path, label);
    paint_running(*box_line_y(column, box), path, label, text);
    return box;
}

void repaint_box(const box_column& column, int box, const box_look& look,
                 const std::string& text)
{
    if (box < 0 || box >= static_cast<int>(column.boxes.size()))
        return;
    const status_box& entry = column.boxes[static_cast<std::size_t>(box)];
    if (std::optional<int> line_y = box_line_y(column, box))
        paint_status(*line_y, entry.path, entry.label, look, text);
}
