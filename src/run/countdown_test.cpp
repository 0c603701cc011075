/*
 * Checks countdown_tick_for at worked counters: as n falls, red cycles 63, 255, 191, 127 (63 + 64
 * * (n % 4)), and seconds is n / 4, so counters 3 to 1 show 0.
 */
#include "run/countdown.h"

#include <gtest/gtest.h>

TEST(CountdownTick, ColourAndSecondsPerCounter)
{
    struct {
        int n;
        int red;
        int seconds;
    } cases[] = {
        {480, 63, 120},
        {479, 255, 119}, {478, 191, 119}, {477, 127, 119}, {476, 63, 119},
        {7, 255, 1}, {4, 63, 1},
        {3, 255, 0}, {2, 191, 0}, {1, 127, 0},
    };
    for (auto& c : cases) {
        countdown_tick tick = countdown_tick_for(c.n);
        EXPECT_EQ(tick.red, c.red) << c.n;
        EXPECT_EQ(tick.seconds, c.seconds) << c.n;
    }
}
