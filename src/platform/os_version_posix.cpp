// The version test on POSIX systems: there is no older family to refuse.
#include "platform/os_version.h"

bool operating_system_supported()
{
    return true;
}
