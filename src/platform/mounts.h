// File systems mounted inside a directory: rsync's --one-file-system does not enter
// them, so the run names them in its log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The mount points inside the directory whose file system is not the directory's own,
// outermost first: those a backup of the directory on its own file system leaves out.
// None where the system does not say, or on a system without such mounts.
std::vector<std::string> mount_points_not_crossed(const std::string& directory);

// The mount points that the text of a mountinfo file lists (the fifth field of each
// line, its \040-style escapes undone), in order.
std::vector<std::string> mount_points_in_mountinfo(std::string_view mountinfo);

// True when the path lies below the directory (an absolute path, "/" included), not at it.
bool strictly_inside(const std::string& path, const std::string& directory);

// Those of the mount points that lie strictly inside the directory (an absolute path,
// "/" included), sorted, leaving out each that lies inside another one listed.
std::vector<std::string> outermost_inside(std::vector<std::string> mount_points,
                                          const std::string& directory);
