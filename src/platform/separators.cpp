// Platform separators in paths.
#include "platform/separators.h"

#include <allegro.h>

// Both slash kinds map to OTHER_PATH_SEPARATOR, so a path that mixes them comes out uniform.
void fix_separators(std::string& path)
{
    for (char& c : path)
        if (c == '/' || c == '\\')
            c = OTHER_PATH_SEPARATOR;
}

std::string with_fixed_separators(std::string path)
{
    fix_separators(path);
    return path;
}
