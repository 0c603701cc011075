// The status box of one configured directory: the outcome table, the four looks, the
// box geometry and the entry line with its shortened path.
#include "screen/status_line.h"

#include <allegro.h>

#include <map>
#include <optional>

#include "exec/run_result.h"
#include "platform/text.h"
#include "screen/shown_path.h"

namespace {

// rsync's exit codes and the program's own outcomes for a directory it could not run.
const std::map<int, outcome_entry> outcome_table = {
    {0, {"Success", severity_success}},
    {1, {"Syntax or usage error", severity_error}},
    {2, {"Protocol incompatibility", severity_error}},
    {3, {"Errors selecting input/output files, dirs", severity_error}},
    {4, {"Requested  action  not supported", severity_error}},
    {5, {"Error starting client-server protocol", severity_error}},
    {6, {"Daemon unable to append to log-file", severity_error}},
    {10, {"Error in socket I/O", severity_error}},
    {11, {"Error in file I/O", severity_error}},
    {12, {"Error in rsync protocol data stream", severity_error}},
    {13, {"Errors with program diagnostics", severity_error}},
    {14, {"Error in IPC code", severity_error}},
    {20, {"Received SIGUSR1 or SIGINT", severity_error}},
    {21, {"Some error returned by waitpid()", severity_error}},
    {22, {"Error allocating core memory buffers", severity_error}},
    {23, {"Partial transfer due to error", severity_partial}},
    {24, {"Partial transfer due to vanished source files", severity_partial}},
    {25, {"The --max-delete limit stopped deletions", severity_error}},
    {30, {"Timeout in data send/receive", severity_error}},
    {35, {"Timeout waiting for daemon connection", severity_error}},
    {outcome_bad_directory, {"Bad directory", severity_error}},
    {outcome_host_missing, {"Host entry is missing from config file!", severity_error}},
    {outcome_share_missing, {"Share entry is missing from config file!", severity_error}},
    {outcome_bad_label, {"Bad label", severity_error}},
    {outcome_label_used_twice, {"Label used twice", severity_error}},
};

constexpr box_look grey_look{{200, 200, 200}, {255, 255, 255}};
constexpr box_look success_look{{128, 255, 128}, {230, 255, 230}};
constexpr box_look error_look{{255, 128, 128}, {255, 230, 230}};
constexpr box_look warning_look{{255, 255, 128}, {255, 255, 230}};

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
    textprintf_ex(screen, font, 13, line_y + 10, 0, -1, "%s", text.c_str());
    release_screen();
}

}  // namespace

const outcome_entry* find_outcome(int code)
{
    auto found = outcome_table.find(code);
    return found == outcome_table.end() ? nullptr : &found->second;
}

box_look running_look()
{
    return grey_look;
}

box_look look_of(int code)
{
    if (code < 0)
        return error_look;
    if (code == 0)
        return success_look;
    const outcome_entry* entry = find_outcome(code);
    return entry != nullptr && entry->severity == severity_error ? error_look : warning_look;
}

std::string outcome_text(int code)
{
    if (code == result_number(run_failed_to_start))
        return "Could not start rsync";
    if (code == result_number(run_exit_unreadable))
        return "Exit code unreadable";
    if (code == result_number(run_aborted))
        return "Stopped";
    const int signal = -code - run_signal_base;
    if (code < 0 && signal >= 1 && signal <= 64)
        return "Killed by signal " + std::to_string(signal);
    if (const outcome_entry* entry = find_outcome(code))
        return entry->message;
    return "Errorcode " + std::to_string(code);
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

void paint_status(int line_y, const std::string& path, const std::string& label, int code)
{
    current_running_box.reset();
    paint_box(line_y, path, label, look_of(code), outcome_text(code));
}

void paint_running(int line_y, const std::string& path, const std::string& label)
{
    current_running_box = running_box{line_y, path, label};
    paint_box(line_y, path, label, running_look(), running_text);
}

void repaint_running_box(const std::string& text)
{
    if (!current_running_box)
        return;
    const running_box& box = *current_running_box;
    paint_box(box.line_y, box.path, box.label, running_look(), text);
}
