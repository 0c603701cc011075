// Writing a standard stream on POSIX systems without ever being ended by it: what
// standard error and standard output share.
#pragma once

#include <string>

// Writes all of the text to the descriptor. A reader that has gone fails the write
// without a SIGPIPE (the signal's disposition stays as it was, for the children the
// program starts). With patience_ms of 0 or more the write gives up when the reader has
// not taken everything within that time; with a negative one it waits as long as the
// reader takes. True when everything was written.
bool write_stream(int fd, const std::string& text, int patience_ms);
