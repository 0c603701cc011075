// The shown form of a path on POSIX systems: the path itself, since rsync takes native
// paths here and there is no drive form to undo.
#include "screen/shown_path.h"

std::string shown_path(const std::string& path)
{
    return path;
}
