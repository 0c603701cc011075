// Arithmetic on UTC times, the same on every system.
#include "platform/clock.h"

#include <cstdio>

long long utc_seconds(const utc_time& t)
{
    // Days from the civil date (proleptic Gregorian calendar), years counted from March
    // so that the leap day comes last.
    long long year = t.year - (t.month <= 2 ? 1 : 0);
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long year_of_era = year - era * 400;
    long long month_from_march = (t.month + 9) % 12;
    long long day_of_year = (153 * month_from_march + 2) / 5 + t.day - 1;
    long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    long long days = era * 146097 + day_of_era - 719468;
    return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

std::string format_utc(const utc_time& t, utc_text_form form)
{
    char text[64];
    int date = std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    char* time = text + date;
    std::size_t room = sizeof text - static_cast<std::size_t>(date);
    switch (form) {
    case utc_text_form::date:
        break;
    case utc_text_form::date_and_time:
        std::snprintf(time, room, " %02d:%02d:%02d", t.hour, t.minute, t.second);
        break;
    case utc_text_form::folder_stamp:
        std::snprintf(time, room, "_%02d%02d%02d", t.hour, t.minute, t.second);
        break;
    }
    return text;
}
