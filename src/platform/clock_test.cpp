// Arithmetic on UTC times, and the clock itself.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

// Aggregate initialization fills the fields in declaration order: year, month, day, hour, minute,
// second.
utc_time at(int year, int month, int day, int hour, int minute, int second)
{
    return utc_time{year, month, day, hour, minute, second};
}

}  // namespace

TEST(UtcSeconds, CountsFromTheEpoch)
{
    // 2000 is a leap year (divisible by 400), and noon on 29 February is 43200 seconds before 1
    // March. 2100 checks the century rule, which makes it no leap year. The last day of 2026 and
    // the first of 2027 differ by one second.
    struct {
        utc_time t;
        long long seconds;
    } cases[] = {
        {at(1970, 1, 1, 0, 0, 0), 0},
        {at(1970, 1, 2, 0, 0, 1), 86401},
        {at(2000, 2, 29, 12, 0, 0), 951825600},
        {at(2000, 3, 1, 0, 0, 0), 951868800},
        {at(2026, 12, 31, 23, 59, 59), 1798761599},
        {at(2027, 1, 1, 0, 0, 0), 1798761600},
        {at(2100, 3, 1, 0, 0, 0), 4107542400},
    };
    for (auto& c : cases)
        EXPECT_EQ(utc_seconds(c.t), c.seconds) << c.t.year << "-" << c.t.month << "-" << c.t.day;
}

TEST(CurrentUtcTime, IsThisCentury)
{
    // Only a lower bound is checked, so the test holds on any machine whose clock is set.
    EXPECT_GE(current_utc_time().year, 2024);
}

TEST(FormatUtc, EveryFormWithLeadingZeros)
{
    // Second 60 (a leap second) is written as it is, and year 987 is padded to four digits by
    // %04d.
    struct {
        utc_time t;
        utc_text_form form;
        const char* text;
    } cases[] = {
        {at(2026, 1, 2, 3, 4, 5), utc_text_form::date, "2026-01-02"},
        {at(2026, 1, 2, 3, 4, 5), utc_text_form::date_and_time, "2026-01-02 03:04:05"},
        {at(2026, 1, 2, 3, 4, 5), utc_text_form::folder_stamp, "2026-01-02_030405"},
        {at(2008, 12, 31, 23, 59, 60), utc_text_form::date_and_time, "2008-12-31 23:59:60"},
        {at(987, 10, 11, 12, 13, 14), utc_text_form::folder_stamp, "0987-10-11_121314"},
    };
    for (auto& c : cases)
        EXPECT_EQ(format_utc(c.t, c.form), c.text);
}
