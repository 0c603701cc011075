#include "run/run_start.h"

#include <gtest/gtest.h>

namespace {

utc_time at(int year, int month, int day, int hour, int minute, int second)
{
    return utc_time{year, month, day, hour, minute, second};
}

}  // namespace

TEST(StartNote, FormatsAndReadsBack)
{
    utc_time t = at(2026, 12, 3, 4, 5, 6);
    EXPECT_EQ(format_start_note(t), "2026-12-03 04:05:06\n");
    std::optional<utc_time> back = parse_start_note(format_start_note(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(utc_seconds(*back), utc_seconds(t));

    // Anything else is no note: the run then does not wait.
    for (const char* bad : {"", "\n", "2026-12-03", "2026-12-03 04:05", "2026-13-03 04:05:06",
                            "2026-12-03 24:05:06", "2026-12-00 04:05:06", "garbage",
                            "2026-12-03T04:05:06", "-2026-12-03 04:05:06"})
        EXPECT_FALSE(parse_start_note(bad)) << bad;
}

TEST(StartNote, WaitsOnlyWhileTheLastStartIsThisSecondOrJustAhead)
{
    utc_time now = at(2026, 12, 31, 23, 59, 59);
    struct {
        std::optional<utc_time> last;
        bool wait;
    } cases[] = {
        {std::nullopt, false},
        {at(2026, 12, 31, 23, 59, 58), false},  // an earlier second
        {at(2026, 12, 31, 23, 59, 59), true},   // this very second
        {at(2027, 1, 1, 0, 0, 0), true},        // a second ahead, across the year
        {at(2027, 1, 1, 0, 0, 1), true},        // two ahead: still waited for
        {at(2027, 1, 1, 0, 0, 2), false},       // the clock was set back: no stall
        {at(2025, 1, 1, 0, 0, 0), false},
    };
    for (auto& c : cases)
        EXPECT_EQ(must_wait_for_new_second(c.last, now), c.wait)
            << (c.last ? format_start_note(*c.last) : "none");
}
