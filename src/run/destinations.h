// Where on the server a directory's copy goes: which labels may name its folder, and
// when two directories of one run would write into the same folder.
#pragma once

#include <cstddef>
#include <string>

#include "run/rsync_arguments.h"

// Longest label: it is one folder name on the server, and no server takes a name of 255
// bytes or more as one folder.
constexpr std::size_t max_label_bytes = 254;

// True when the label names one folder of its own below actual/: not "." or "..", no
// "/" or "\", no control character, none of the daemon's wildcards "*", "?" and "[", at
// most max_label_bytes bytes. Blanks, quotes, "%" and non-ASCII characters are fine.
bool label_is_safe(const std::string& label);

// The folder a job mirrors into, written so that two jobs writing into the same folder
// give the same text: the host and the label with ASCII letters folded (host names
// ignore letter case, and so do many servers' file systems), the share and hostpath
// joined as the destination joins them (module_folder), with runs of "/" made one.
std::string destination_key(const rsync_job_settings& job);
