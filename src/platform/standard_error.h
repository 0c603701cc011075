// The process's standard error: kept in its place, and written without ever holding up
// or ending the run.
#pragma once

#include <string>

// Opens the null device onto each standard stream the process was started without, so
// that no file, socket or pipe the run opens later takes that number (and with it what
// was meant for standard error). Call before anything else is opened.
void keep_standard_streams_open();

// Writes text to standard error. Returns false when standard error is closed, its
// reader has gone, or it takes no more text within about a second; after such a failure
// every later call writes nothing and returns false at once, so a stuck reader costs the
// run one second at most. Never raises a signal.
bool write_standard_error(const std::string& text);
