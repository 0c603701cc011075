// Pauses on POSIX systems.
#include "platform/pause.h"

#include <time.h>

#include <cerrno>

void pause_milliseconds(int milliseconds)
{
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short; the rest is slept all the same.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
