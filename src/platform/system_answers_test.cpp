/*
 * Checks the decisions of system_answers.h on fixed inputs, with no system call, so that they run
 * on every platform: each case pairs an input with its expected answer, and a failing version case
 * prints its word in hex.
 */
#include "platform/system_answers.h"

#include <gtest/gtest.h>

TEST(SystemAnswers, VersionWordWithTopBitIsRefused)
{
    struct { std::uint32_t word; bool supported; } cases[] = {
        {0x0A280105u, true},   // Windows 10 style word
        {0x23F00206u, true},   // Windows 8 style word
        {0x00000005u, true},   // Windows 2000
        {0xC0000A04u, false},  // Windows 98: the old family
        {0x80000000u, false},
        {0xFFFFFFFFu, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version_word_supported(c.word), c.supported) << std::hex << c.word;
}

TEST(SystemAnswers, AllAssignedOnlyWhenTheCallSucceededWithoutError)
{
    // Any nonzero last error, not only this one, must count as not all assigned, even after a call
    // that succeeded.
    constexpr std::uint32_t error_not_all_assigned = 1300;
    EXPECT_TRUE(privileges_all_assigned(true, 0));
    EXPECT_FALSE(privileges_all_assigned(true, error_not_all_assigned));
    EXPECT_FALSE(privileges_all_assigned(true, 5));
    EXPECT_FALSE(privileges_all_assigned(false, 0));
    EXPECT_FALSE(privileges_all_assigned(false, error_not_all_assigned));
}

TEST(SystemAnswers, OwnerOnlyFolderRuleNamesTheAccountAdministratorsAndSystem)
{
    // The expected rule puts the owner's entry first, then Administrators, then SYSTEM.
    EXPECT_EQ(owner_only_access_rule("S-1-5-21-1004336348-1177238915-682003330-1001"),
              "D:P(A;OICI;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)"
              "(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
    // Anything but a plain identifier gives no rule at all.
    for (const char* odd : {"", "S-", "WD", "S-1-5-21)(A;;FA;;;WD", "S-1-5 ", "s-1-5-18"})
        EXPECT_EQ(owner_only_access_rule(odd), "") << odd;
}
