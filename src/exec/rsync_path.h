// The rsync program of this platform: its file name in the bin directory and the form in
// which it takes a local path.
#pragma once

#include <string>

// Writes the rsync form of an absolute local path into out, with a final "/" when
// trailing_separator is set. Returns 0, or a negative value when the path cannot be
// handed to rsync (out must then not be used as a source or log path).
int to_rsync_path(const std::string& local_path, bool trailing_separator, std::string& out);

// The file name of the rsync program in the bin directory: "rsync", or "rsync.exe" on
// Windows.
const char* rsync_program_name();
