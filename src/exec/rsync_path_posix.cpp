// The rsync path form on POSIX systems: rsync takes native absolute paths.
#include "exec/rsync_path.h"

#include "exec/drive_path.h"

int to_rsync_path(const std::string& local_path, bool trailing_separator, std::string& out)
{
    return to_posix_rsync_path(local_path, trailing_separator, out);
}

const char* rsync_program_name()
{
    return "rsync";
}
