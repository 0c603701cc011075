// The shown form of a path on Windows: the rsync drive form read back as a drive path,
// "/cygdrive/c/Users/ann/" showing as "c\Users\ann\".
#include "screen/shown_path.h"

#include <allegro.h>

#include <vector>

std::string shown_path(const std::string& path)
{
    // The longest path a box shows, its terminator included.
    constexpr int shown_bytes = 260;
    std::vector<char> buffer(shown_bytes, '\0');
    if (!path.empty() && path[0] == '/' &&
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
