// The status box of one configured directory: the box geometry, the running look and the
// entry line with its shortened path.
#include "screen/status_box.h"

#include <allegro.h>

#include <optional>

#include "platform/text.h"
#include "screen/shown_path.h"

namespace {

constexpr rgb path_colour{160, 160, 160};

// Longest text of a box's entry line, in bytes.
constexpr std::size_t entry_text_max_bytes = 259;

int colour_of(const rgb& c)
{
    return makecol(c.red, c.green, c.blue);
}

// The box of the rsync that runs now, which the progress repaints.
struct running_box {
    int line_y = 0;
    std::string path;
    std::string label;
};
std::optional<running_box> current_running_box;

void paint_box(int line_y, const std::string& path, const std::string& label,
               const box_look& look, const std::string& text)
{
    acquire_screen();
    rect(screen, 10, line_y - 3, SCREEN_W - 10, line_y + 19, colour_of(look.frame));
    rectfill(screen, 11, line_y - 2, SCREEN_W - 11, line_y + 18, colour_of(look.fill));
    draw_entry_line(line_y, path, label);
    textprintf_ex(screen, font, 13, line_y + 10, 0, -1, "%s",
                  fitted_box_text(SCREEN_W, text).c_str());
    release_screen();
}

}  // namespace

std::string fitted_box_text(int screen_width, const std::string& text)
{
    const int room = screen_width - 26;
    std::string shown = well_formed_utf8(text);
    if (text_length(font, shown.c_str()) <= room)
        return shown;
    // Widths only grow as the text gets longer: take whole characters while the text and
    // the dots after it still fit.
    const int dots_width = text_length(font, "...");
    std::size_t end = 0;
    for (std::size_t next = 0; next < shown.size();) {
        ++next;
        while (next < shown.size() && utf8_continuation_byte(shown[next]))
            ++next;
        if (text_length(font, shown.substr(0, next).c_str()) + dots_width > room)
            break;
        end = next;
    }
    return shown.substr(0, end) + "...";
}

entry_line_layout lay_out_entry_line(int screen_width, const std::string& path,
                                     const std::string& label)
{
    static const std::string prefix = "Entry ";
    static const std::string suffix = " ";
    // Both texts are laid out and drawn in their well-formed form: the library's reader
    // takes malformed bytes its own way (an overlong zero even ends the text), so only
    // well-formed text draws as the characters that are measured and cut here.
    entry_line_layout layout;
    layout.entry_text = prefix +
                        cut_on_character(well_formed_utf8(label),
                                         entry_text_max_bytes - prefix.size() - suffix.size()) +
                        suffix;

    const int entry_width = text_length(font, layout.entry_text.c_str());
    const int dots_width = text_length(font, "...");
    // The room always keeps space for "..." and a margin, so the path never touches the
    // entry text even when it is shown whole.
    const int room = screen_width - (entry_width + dots_width) - 26;

    // Tails only get narrower as they start further in, so the first tail from the front
    // that fits is the longest one that fits: grow it from the end, a character at a time.
    const std::string shown = well_formed_utf8(shown_path(path));
    std::size_t start = shown.size();
    int width = 0;
    while (start > 0) {
        std::size_t candidate = start - 1;
        while (candidate > 0 && utf8_continuation_byte(shown[candidate]))
            --candidate;
        int candidate_width = text_length(font, shown.c_str() + candidate);
        if (candidate_width >= room)
            break;
        start = candidate;
        width = candidate_width;
    }
    if (start == shown.size())
        return layout;  // nothing fits, or nothing to show
    layout.tail = shown.substr(start);
    layout.cut = start > 0;
    layout.tail_x = screen_width - width - 13;
    layout.dots_x = layout.tail_x - dots_width;
    return layout;
}

void draw_entry_line(int line_y, const std::string& path, const std::string& label)
{
    entry_line_layout layout = lay_out_entry_line(SCREEN_W, path, label);
    textout_ex(screen, font, layout.entry_text.c_str(), 13, line_y, 0, -1);
    if (layout.tail.empty())
        return;
    const int grey = colour_of(path_colour);
    textout_ex(screen, font, layout.tail.c_str(), layout.tail_x, line_y, grey, -1);
    if (layout.cut)
        textout_ex(screen, font, "...", layout.dots_x, line_y, grey, -1);
}

void paint_status(int line_y, const std::string& path, const std::string& label,
                  const box_look& look, const std::string& text)
{
    current_running_box.reset();
    paint_box(line_y, path, label, look, text);
}

void paint_running(int line_y, const std::string& path, const std::string& label,
                   const std::string& text)
{
    current_running_box = running_box{line_y, path, label};
    paint_box(line_y, path, label, running_look, text);
}

void repaint_running_box(const std::string& text)
{
    if (!current_running_box)
        return;
    const running_box& box = *current_running_box;
    paint_box(box.line_y, box.path, box.label, running_look, text);
}
