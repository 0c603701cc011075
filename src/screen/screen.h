// The library's set-up and the status window with its header.
#pragma once

#include <optional>

// Selects UTF-8 text, installs the library, keyboard and timer, fills the special-folder
// table and registers the close-button handler (which enables the window's close
// button). Called once, before any other library use.
void initialise_system(void (*close_button_handler)());

// Why no window could be had.
enum class screen_failure {
    no_gfx_mode,      // no window system, a desktop of 15 bits or fewer, or no mode set
    broken_datafile,  // the logo cannot be read from the executable's appended datafile
};

// What opening the window gave: the row of the first status box, or the failure.
struct screen_opening {
    std::optional<screen_failure> failure;
    int first_line_y = 0;
};

// Opens the fixed-size window at the desktop's colour depth, paints the header (logo,
// title, version, maker lines, separator) and gives the row of the first status box
// (logo height + 40). A failure leaves the run to the caller; a window already open then
// stays open until the library is shut down.
screen_opening open_screen(int width, int height);

// The row of the line at the foot of the window where the final prompt and the
// shutdown countdown stand; nothing else is painted there.
int prompt_line_y();
