// Old dated logs on POSIX systems: left to the system's clean-up (the installed
// tmpfiles.d entry ages them out), so a run never removes files.
#include "platform/old_logs.h"

int remove_old_dated_logs(const std::string&, int)
{
    return 0;
}
