// Local paths in the two forms rsync takes: the "/cygdrive/" form of a Windows drive
// path and the plain absolute form of a POSIX path.
#pragma once

#include <string>

// Results of both conversions.
constexpr int drive_path_ok = 0;
constexpr int drive_path_too_short = -1;  // fewer than 3 characters (empty, for the POSIX form)
constexpr int drive_path_refused = -2;    // not a drive path / not an absolute path

// Writes "/cygdrive/" + the lower-cased drive letter + the components of a path such as
// X:\a\b (separators "/" and "\", empty components dropped), and a final "/" when
// trailing_separator is set. A pure text operation. On a negative result out holds just
// "/cygdrive/", which must not be handed to rsync.
int to_cygdrive_path(const std::string& input, bool trailing_separator, std::string& out);

// Writes an absolute POSIX path with every run of "/" collapsed to one, without a final
// "/" unless trailing_separator is set ("/" itself stays "/"). "." and ".." are kept.
// Anything that does not start with "/" is refused; out is then empty.
int to_posix_rsync_path(const std::string& input, bool trailing_separator, std::string& out);

// The rsync form of a Windows path, as a Cygwin-based rsync reads it: a drive path in its
// "/cygdrive/" form (as above), a network path \\server\share\... as "//server/share/...",
// with a final "/" when trailing_separator is set. Refused (drive_path_refused, out
// empty): a network path without a share, any other path that is no drive path, and a
// path whose last name ends in a dot or a blank, which Windows drops from the name while
// rsync keeps it and finds nothing.
int to_windows_rsync_path(const std::string& input, bool trailing_separator, std::string& out);

// A Windows path without the separators at its end, except that a root keeps one: "D:\"
// and "\\server\share\" stay as they are, "C:\Users\ann\\" becomes "C:\Users\ann".
std::string without_final_separators(const std::string& windows_path);
