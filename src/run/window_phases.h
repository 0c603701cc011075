// The run's phases on the window: opening it, the shutdown notice, the summary and the
// final wait for a key.
#pragma once

// Opens the 600 x 450 window with its header, puts line_y below it and sets both
// outcome counters to 0. Ends the run when no window can be had.
void open_window();

// In a run that powers off when finished, writes "Will shutdown when finished..." at
// line_y and moves line_y down by 15; otherwise does nothing.
void show_shutdown_notice();

// Moves line_y down by 15 and centres "Finished. <n> succeeded, <m> failed." there.
void draw_summary();

// Shows "Press any key to exit..." near the bottom and waits until a key is pressed,
// the window's close button is pressed or the run is silent, then ends the run with 0.
[[noreturn]] void final_wait();
