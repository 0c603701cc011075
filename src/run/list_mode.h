// quorvel --list [<label> [<path>]]: what the server holds of the directories a run backs
// up, down to the versions of one file.
#pragma once

#include <string>
#include <vector>

// Without operands: each directory a run would back up, with its server location, whether
// its mirror exists and its dated copies, newest first. With a label: that directory
// alone (an unknown label ends with 1 and the labels there are). With a label and a path
// inside its directory: every version of that file or folder the server holds, the
// mirror's ("current") and each dated copy's, newest first, with size and time. Ends the
// process: 0, 4 when a server could not be listed, 1 for a wrong request.
[[noreturn]] void run_list_mode(const std::vector<std::string>& operands);
