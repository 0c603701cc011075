// The UTC wall clock on Windows.
#include "platform/clock.h"

#include <windows.h>

utc_time current_utc_time()
{
    SYSTEMTIME now{};
    // GetSystemTime fills UTC fields, not local time, and its months already count from 1.
    GetSystemTime(&now);
    utc_time t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
}
