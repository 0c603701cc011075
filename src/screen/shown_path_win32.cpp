// The shown form of a path on Windows: the rsync drive form read back as a drive path,
// "/cygdrive/c/Users/ann/" showing as "c\Users\ann\", and a network folder
// "//server/share/" as "\\server\share\".
#include "screen/shown_path.h"

#include <allegro.h>

#include <vector>

std::string shown_path(const std::string& path)
{
    // The longest path a box shows, its terminator included.
    constexpr int shown_bytes = 260;
    std::vector<char> buffer(shown_bytes, '\0');
    // A network folder ("//server/share/...") is no path below the drive prefix: it reads
    // as the network path it is.
    const bool network = path.size() >= 2 && path[0] == '/' && path[1] == '/';
    if (!network && !path.empty() && path[0] == '/' &&
        make_relative_filename(buffer.data(), "/cygdrive/", path.c_str(), shown_bytes) != nullptr) {
        fix_filename_slashes(buffer.data());
        return buffer.data();
    }
    // Not relative to the prefix: the path itself, cut to the buffer, separators fixed.
    std::string shown = path.substr(0, shown_bytes - 1);
    for (char& c : shown)
        if (c == '/')
            c = '\\';
    return shown;
}
