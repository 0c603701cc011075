// Writing a standard stream on Windows: what standard error and standard output share.
#pragma once

#include <string>

// Writes all of the UTF-8 text to the stream's handle (a HANDLE). A console gets it as
// wide text (WriteConsoleW), so that every script shows whatever the console's code page
// (437 or 850 would garble UTF-8 bytes); a file or a pipe gets the UTF-8 bytes. True when
// everything was written.
bool write_stream_text(void* handle, const std::string& text);
