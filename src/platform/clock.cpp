// Arithmetic on UTC times, the same on every system.
#include "platform/clock.h"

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
