// How a directory's path reads at the right of its status box on this platform.
#pragma once

#include <string>

// The form of the path the box shows. On POSIX systems the source exactly as it is; a
// Windows build shows the rsync drive form back as a drive path with backslashes.
std::string shown_path(const std::string& path);
