// The process's standard output: where a mode prints its text for people.
#pragma once

#include <string>

// Lets a program started from a console print there. A Windows window program gets no
// standard output or error of its own from a console: it takes its parent's console for
// those it lacks (those it was given stay). Nothing to do elsewhere. Call before a mode's
// first line.
void use_parent_console();

// True when the process has a standard output to write to. Ask before
// keep_standard_streams_open, which puts the null device in place of a missing one.
bool standard_output_open();

// True when standard output is a terminal (a console on Windows) that a person watches:
// a line there may be written over in place.
bool standard_output_is_terminal();

// Writes the text to standard output, waiting for a reader that is slow. Returns false
// when standard output is closed or its reader has gone; never raises a signal.
bool write_standard_output(const std::string& text);
