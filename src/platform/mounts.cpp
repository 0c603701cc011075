// Reading the system's list of mounts and picking those inside a directory.
#include "platform/mounts.h"

#include <algorithm>
#include <sstream>

namespace {

// mountinfo writes a blank, tab, line end or backslash in a path as \ and three octal
// digits.
std::string unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // The bound i + 3 < size makes sure all three digits exist; "\040" becomes one blank
        // (octal 40 is 32).
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            // Together with the loop's ++i, this moves past the backslash and its three digits.
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

}  // namespace

bool strictly_inside(const std::string& path, const std::string& directory)
{
    if (directory == "/")
        return path.size() > 1 && path[0] == '/';
    // The '/' right after the prefix keeps "/home2" out of "/home", and the length test keeps
    // "/home/" itself out.
    return path.size() > directory.size() + 1 && path.compare(0, directory.size(), directory) == 0 &&
           path[directory.size()] == '/';
}

std::vector<std::string> mount_points_in_mountinfo(std::string_view mountinfo)
{
    std::vector<std::string> points;
    std::istringstream lines{std::string(mountinfo)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field;
        // Fields count from 0, so i == 4 is the fifth, the mount point; a line with fewer fields
        // adds nothing.
        for (int i = 0; i < 5 && fields >> field; ++i) {
            if (i == 4)
                points.push_back(unescaped(field));
        }
    }
    return points;
}

std::vector<std::string> outermost_inside(std::vector<std::string> mount_points,
                                          const std::string& directory)
{
    // A path sorts before every path it is a prefix of, so each mount is seen after any that
    // contains it; unique drops a point mounted twice.
    std::sort(mount_points.begin(), mount_points.end());
    mount_points.erase(std::unique(mount_points.begin(), mount_points.end()), mount_points.end());
    std::vector<std::string> outermost;
    for (const std::string& point : mount_points) {
        if (!strictly_inside(point, directory))
            continue;
        // With "/m" and "/m/x" inside "/", "/m" is kept first and "/m/x" is then dropped as lying
        // inside it.
        if (std::any_of(outermost.begin(), outermost.end(),
                        [&](const std::string& outer) { return strictly_inside(point, outer); }))
            continue;
        outermost.push_back(point);
    }
    return outermost;
}
