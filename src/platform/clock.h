// The wall clock in UTC, as the run and the log stamp it.
#pragma once

#include <string>

struct utc_time {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..60
};

// The current time in UTC, seconds resolution; never local time.
utc_time current_utc_time();

// Seconds since 1970-01-01 00:00:00 UTC of the time (leap seconds not counted), so that
// two times can be compared and subtracted.
long long utc_seconds(const utc_time& t);

// The written forms of a time in names and logs.
enum class utc_text_form {
    date,           // "YYYY-MM-DD": the rsync log of a day
    date_and_time,  // "YYYY-MM-DD hh:mm:ss": log stamps, the last start kept in the lock
    folder_stamp,   // "YYYY-MM-DD_hhmmss": a dated backup folder
};

// The time in that form, with leading zeros.
std::string format_utc(const utc_time& t, utc_text_form form);
