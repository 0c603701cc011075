/*
 * Checks the two functions of run_result.h: an exit status is read as a signed 32-bit number,
 * signals and the runner's own ends map to fixed negative numbers, and only an exit below
 * first_windows_error_status counts as a normal end.
 */
#include "exec/run_result.h"

#include <gtest/gtest.h>

TEST(RunResult, ExitStatusReadsAsSignedValue)
{
    // 0xC0000005 is 3221225477, and less 2^32 that gives -1073741819; the lowest value is written
    // as -2147483647 - 1 because 2147483648 does not fit in an int.
    struct { std::uint32_t status; int code; } cases[] = {
        {0, 0}, {1, 1}, {23, 23}, {255, 255}, {0x7FFFFFFFu, 0x7FFFFFFF},
        {0x80000000u, -2147483647 - 1}, {0xC0000005u, -1073741819},
        {0xFFFFFFFDu, -3}, {0xFFFFFFFEu, -2}, {0xFFFFFFFFu, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result_number(exited_with(c.status)), c.code) << std::hex << c.status;
}

TEST(RunResult, SignalsAndTheRunnersOwnEndsHaveTheirNumbers)
{
    // Signal 9 gives -(128 + 9) = -137.
    EXPECT_EQ(result_number(killed_by_signal(9)), -137);
    EXPECT_EQ(result_number(killed_by_signal(64)), -192);
    EXPECT_EQ(result_number(run_failed_to_start), -1);
    EXPECT_EQ(result_number(run_exit_unreadable), -2);
    EXPECT_EQ(result_number(run_aborted), -3);
    EXPECT_EQ(result_number(run_no_program), -4);
}

TEST(RunResult, OnlyAnExitOfItsOwnBelowTheWindowsErrorStatusesIsNormal)
{
    EXPECT_TRUE(exited_normally(exited_with(0)));
    EXPECT_TRUE(exited_normally(exited_with(255)));
    EXPECT_TRUE(exited_normally(exited_with(0x7FFFFFFFu)));
    EXPECT_FALSE(exited_normally(exited_with(0x80000000u)));
    // 0xFFFFFF40 is at or above first_windows_error_status, so it is a Windows error status even
    // though the child exited by itself.
    EXPECT_FALSE(exited_normally(exited_with(0xFFFFFF40u)));
    EXPECT_FALSE(exited_normally(exited_with(0xFFFFFFFFu)));
    EXPECT_FALSE(exited_normally(killed_by_signal(15)));
    for (run_result own : {run_failed_to_start, run_exit_unreadable, run_aborted, run_no_program})
        EXPECT_FALSE(exited_normally(own));
}
