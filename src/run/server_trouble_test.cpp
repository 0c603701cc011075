/*
 * Checks the busy-daemon and silent-host rules against fixed numbers: which exits and reasons
 * count as a daemon at its limit, the pause sequence with its spread and its limit, which exits
 * mean the server did not answer, and the case-folded memory of hosts.
 */
#include "run/server_trouble.h"

#include <gtest/gtest.h>

TEST(ServerTrouble, OnlyADaemonAtItsConnectionLimitIsAskedAgain)
{
    struct busy_case {
        int code;
        std::optional<std::string> reason;
        bool busy;
    };
    const busy_case cases[] = {
        {5, "max connections (1) reached -- try again later", true},
        {5, "@ERROR: max connections (250) reached -- try again later", true},
        {5, "auth failed on module backup", false},
        {5, "Unknown module 'x'", false},
        {5, "did not see server greeting", false},
        {5, std::nullopt, false},
        {5, "max connections (1) reached", false},
        // The words with any other code are not the daemon's refusal.
        {10, "max connections (1) reached -- try again later", false},
        {0, "max connections (1) reached -- try again later", false},
    };
    for (const busy_case& c : cases) {
        SCOPED_TRACE(c.reason.value_or("(none)"));
        EXPECT_EQ(busy_server_refusal(rsync_exited(c.code), c.reason), c.busy) << c.code;
    }
    // The runner's own ends are no refusal of the daemon's.
    EXPECT_FALSE(busy_server_refusal(outcome{outcome_kind::runner, 5},
                                     "max connections (1) reached -- try again later"));
}

TEST(ServerTrouble, PausesGrowFromAboutASecondAndStopAtTenMinutes)
{
    // Without spread (jitter 0.5): 1, 2, 4, ... s, then a minute at most.
    int waited = 0;
    std::vector<int> pauses;
    // Each pause is added to the time waited until nothing comes back. Jitter 0.5 gives a spread
    // of exactly 1.0, so the pauses are the plain doubling values.
    for (int tries = 1; std::optional<int> pause = busy_retry_pause_ms(tries, waited, 0.5); ++tries) {
        pauses.push_back(*pause);
        waited += *pause;
        ASSERT_LT(tries, 100);
    }
    ASSERT_GE(pauses.size(), 8u);
    EXPECT_EQ(std::vector<int>(pauses.begin(), pauses.begin() + 8),
              (std::vector<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    // The pauses from 1 to 32 s add up to 63000 ms and eight full minutes bring the total to
    // 543000 ms. The last pause is then cut to 57000 ms, so the total lands exactly on 600000 ms.
    EXPECT_EQ(waited, busy_wait_limit_ms);
    for (int pause : pauses)
        EXPECT_LE(pause, 60000);

    // The spread keeps each pause within a fifth of its middle.
    EXPECT_EQ(busy_retry_pause_ms(1, 0, 0.0), 800);
    EXPECT_EQ(busy_retry_pause_ms(1, 0, 1.0), 1200);
    // A minute times 1.2 is 72000 ms, so the spread can go past a minute; the loop above checks
    // only pauses without spread.
    EXPECT_EQ(busy_retry_pause_ms(40, 0, 1.0), 72000);
    // Never past the limit, and nothing once it is reached.
    EXPECT_EQ(busy_retry_pause_ms(3, busy_wait_limit_ms - 10, 0.5), 10);
    EXPECT_EQ(busy_retry_pause_ms(3, busy_wait_limit_ms, 0.5), std::nullopt);
    EXPECT_EQ(busy_retry_pause_ms(3, busy_wait_limit_ms + 5000, 0.5), std::nullopt);
}

TEST(ServerTrouble, NoConnectionAndNoDataInTimeAreAServerThatDidNotAnswer)
{
    EXPECT_TRUE(server_did_not_answer(rsync_exited(35)));
    EXPECT_TRUE(server_did_not_answer(rsync_exited(30)));
    for (int code : {0, 5, 10, 12, 23, 24})
        EXPECT_FALSE(server_did_not_answer(rsync_exited(code))) << code;
    // A signal numbered 30 is not rsync's exit 30, and an outcome made by refused is not an rsync
    // exit either.
    EXPECT_FALSE(server_did_not_answer(outcome{outcome_kind::signal, 30}));
    EXPECT_FALSE(server_did_not_answer(refused(refusal::server_silent)));

    silent_hosts silent;
    EXPECT_FALSE(host_was_silent(silent, "backup.example"));
    // A host stored in mixed case is found in any case, while a different name is not found.
    remember_silent_host(silent, "Backup.Example");
    EXPECT_TRUE(host_was_silent(silent, "backup.example"));
    EXPECT_TRUE(host_was_silent(silent, "BACKUP.EXAMPLE"));
    EXPECT_FALSE(host_was_silent(silent, "backup2.example"));
}
