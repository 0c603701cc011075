// The library's set-up and the status window with its header.
#pragma once

// Selects UTF-8 text, installs the library, keyboard and timer, fills the special-folder
// table and registers the close-button handler (which enables the window's close
// button). Called once, before any other library use.
void initialise_system(void (*close_button_handler)());

// Opens the fixed-size window at the desktop's colour depth, paints the header (logo,
// title, version, maker lines, separator) and returns the row of the first status box
// (logo height + 40). Ends the run with "Can't open GFX mode!" or "Broken datafile!"
// when the window cannot be had.
int open_screen(int width, int height);

// The row of the line at the foot of the window where the final prompt and the
// shutdown countdown stand; nothing else is painted there.
int prompt_line_y();
