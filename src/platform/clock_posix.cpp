// The UTC wall clock on POSIX systems.
#include "platform/clock.h"

#include <time.h>

utc_time current_utc_time()
{
    timespec now{};
    // CLOCK_REALTIME is wall-clock time, and gmtime_r breaks it into UTC fields without shared
    // static storage.
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    utc_time t;
    // tm counts years from 1900 and months from 0, so tm_year 126 and tm_mon 0 become 2026-01.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}
