// The mounts inside a directory on POSIX systems, from Linux's /proc/self/mountinfo.
#include "platform/mounts.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

std::vector<std::string> mount_points_not_crossed(const std::string& directory)
{
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    // The list names the mount points by their real paths.
    char real[PATH_MAX];
    struct stat own {};
    if (realpath(directory.c_str(), real) == nullptr || stat(real, &own) != 0)
        return {};
    std::vector<std::string> inside;
    for (const std::string& point : mount_points_in_mountinfo(text.str())) {
        struct stat mounted {};
        // Only those inside are looked at: a network mount elsewhere could hold the look up.
        // rsync enters a mount of the directory's own file system (a bind mount of it).
        if (strictly_inside(point, real) && stat(point.c_str(), &mounted) == 0 &&
            mounted.st_dev != own.st_dev)
            inside.push_back(point);
    }
    return outermost_inside(inside, real);
}
