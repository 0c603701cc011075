// The rsync program on Windows: a Cygwin-based "rsync.exe", which takes local paths in
// its "/cygdrive/<letter>/..." form and network paths as "//server/share/...".
#include "exec/rsync_path.h"

#include "exec/drive_path.h"

int to_rsync_path(const std::string& local_path, bool trailing_separator, std::string& out)
{
    return to_windows_rsync_path(local_path, trailing_separator, out);
}

const char* rsync_program_name()
{
    return "rsync.exe";
}
