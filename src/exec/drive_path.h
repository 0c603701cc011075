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
