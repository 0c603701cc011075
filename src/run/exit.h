// The one way out of a run, and the question box that may lead to it.
#pragma once

#include <string>

#include "platform/format_check.h"

// Closes the window, prints a non-empty message on standard error, shows it in a box
// unless the run is silent (error icon for a status above 0), logs "Exit message: %s"
// and "Application exit with errorcode %d", shuts the library down and ends the process.
[[noreturn]] void exit_program(const std::string& message, int status);

// exit_program with the formatted text (cut at 4095 bytes) and status 1.
[[noreturn]] void exit_with_error(const char* format, ...) QUORVEL_PRINTF_FORMAT(1, 2);

// exit_program with no message and status 0.
[[noreturn]] void exit_normally();

// Shows the formatted question (cut at 4095 bytes) with the given box style and returns
// the button pressed; in a silent run nothing is shown and the answer is 0.
int ask_question(unsigned style, const char* format, ...) QUORVEL_PRINTF_FORMAT(2, 3);

// The window's close-button handler: only sets abort_requested.
void on_close_button();
