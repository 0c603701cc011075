// The mounts inside a directory on Windows: the run names none (a volume mounted in a
// folder is left to rsync).
#include "platform/mounts.h"

std::vector<std::string> mount_points_not_crossed(const std::string&)
{
    return {};
}
