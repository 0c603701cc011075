// The marker a restore leaves in the folder it restores into until it has finished. A
// run refuses a directory that holds it, so that a half-restored directory (a restore cut
// short by Ctrl-C, a power cut or a file that could not be written) is never mirrored
// onto the server, where the mirror would delete everything that had not come back yet.
#pragma once

#include <string>

constexpr const char* restore_marker_name = ".quorvel-restore-unfinished";

// The marker's path in the folder.
std::string restore_marker_path(const std::string& folder);

// True when anything by the marker's name is in the folder.
bool holds_restore_marker(const std::string& folder);

// Writes the marker, with the note saying which restore left it and how to finish it;
// false when the folder cannot be written.
bool leave_restore_marker(const std::string& folder, const std::string& note);

// Removes the marker; true when none is left.
bool remove_restore_marker(const std::string& folder);
