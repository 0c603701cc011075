// The one way out of a run, and the question box that may lead to it.
#pragma once

#include <string>

#include "platform/format_check.h"
#include "run/exit_codes.h"

// Closes the window, prints a non-empty message on standard error, shows it in a box
// (error icon for a status above 0) unless the run is silent or was stopped from outside
// the window, logs "Exit message: %s" and "Application exit with errorcode %d", shuts the
// library down and ends the process. A stop from outside that comes while the box is
// open closes it.
[[noreturn]] void exit_program(const std::string& message, exit_code status);

// exit_program with the reason's text (its detail in place) and code, as exit_reasons
// pairs them.
[[noreturn]] void end_run(exit_reason reason, const std::string& detail = std::string());

// exit_program with no message and the code of a finished run: 0, or 4 when the run is
// strict and a directory failed.
[[noreturn]] void exit_normally();

// Shows the formatted question (cut at 4095 bytes) with the given box style and returns
// the button pressed; in a silent run nothing is shown and the answer is 0. A stop
// request closes the question: the answer is then 0 too.
int ask_question(unsigned style, const char* format, ...) QUORVEL_PRINTF_FORMAT(2, 3);

// The window's close-button handler: only sets abort_requested.
void on_close_button();

// The handler of a stop from outside the window (a signal, a lost display): sets
// stopped_from_outside and abort_requested, lock-free stores only, since it runs in a
// signal handler.
void on_outside_stop();
