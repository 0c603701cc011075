// Leaving, finding and removing the marker of an unfinished restore.
#include "run/restore_marker.h"

#include <cstdio>

#include "platform/files.h"

std::string restore_marker_path(const std::string& folder)
{
    return with_fixed_separators(folder + "/" + restore_marker_name);
}

bool holds_restore_marker(const std::string& folder)
{
    return query_path(restore_marker_path(folder)) != path_kind::missing;
}

bool leave_restore_marker(const std::string& folder, const std::string& note)
{
    std::FILE* file = open_text_file(restore_marker_path(folder), "w");
    if (file == nullptr)
        return false;
    bool written = std::fputs(note.c_str(), file) >= 0;
    // A marker that could not be closed may not be on the disk: it does not count.
    return std::fclose(file) == 0 && written;
}

bool remove_restore_marker(const std::string& folder)
{
    return remove_file(restore_marker_path(folder));
}
