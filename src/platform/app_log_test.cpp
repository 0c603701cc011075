/*
 * Checks the log's line format and how it treats its file. The first test hands format_log_line
 * fixed UTC times and messages ending in any mix of CR and LF, and expects the timestamp, " - ",
 * the message without its trailing breaks and exactly one "\n"; breaks inside the message stay.
 * The second test opens the log twice in append mode, logs an over-long message and reads six
 * lines back. It then deletes the file to show log_line never recreates it, and shows that opening
 * fails under a missing directory.
 */
#include "platform/app_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

TEST(LogLineFormat, StampsInUtcAndDropsTrailingLineBreaks)
{
    // One second before midnight on the last day of the year, so any carry into the date would
    // show.
    utc_time last_second{2008, 12, 31, 23, 59, 59};
    utc_time new_year{2009, 1, 1, 0, 0, 0};
    struct {
        utc_time when;
        std::string message;
        std::string expected;
    } cases[] = {
        {last_second, "hello", "2008-12-31 23:59:59 - hello\n"},
        {new_year, "hello", "2009-01-01 00:00:00 - hello\n"},
        {new_year, "ends in LF\n", "2009-01-01 00:00:00 - ends in LF\n"},
        {new_year, "ends in CR LF\r\n", "2009-01-01 00:00:00 - ends in CR LF\n"},
        {new_year, "mixed\n\r\n\r", "2009-01-01 00:00:00 - mixed\n"},
        {new_year, "\r\n\n", "2009-01-01 00:00:00 - \n"},
        {new_year, "two\nlines", "2009-01-01 00:00:00 - two\nlines\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(format_log_line(c.when, c.message), c.expected);
}

TEST(AppLog, AppendsBannersAndCutsLongMessagesAndNeverRecreatesTheFile)
{
    namespace fs = std::filesystem;
    fs::path dir = fresh_test_directory("quorvel-log-test");
    std::string path = (dir / "quorvel.log").string();

    ASSERT_TRUE(open_app_log(path, true));
    log_line("%s", std::string(5000, 'm').c_str());
    ASSERT_TRUE(open_app_log(path, true));
    log_line("second %d", 2);

    // Text mode: the log is a text file, its line ends read back as "\n" everywhere.
    std::vector<std::string> all = read_lines(path);
    // Two banners, two start lines, the cut message and "second 2": the second open appended
    // rather than truncated.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], std::string(67, '*'));
    // substr(19) skips the "YYYY-MM-DD hh:mm:ss" stamp, whose value depends on when the test runs.
    EXPECT_EQ(all[1].substr(19), " - Application start");
    // 22 is the 19-byte stamp plus " - "; the 5000-byte message is cut to 4095.
    EXPECT_EQ(all[2].size(), 22u + 4095u);
    EXPECT_EQ(all[3], std::string(67, '*'));
    EXPECT_EQ(all[4].substr(19), " - Application start");
    EXPECT_EQ(all[5].substr(19), " - second 2");

    fs::remove(path);
    log_line("lost");
    EXPECT_FALSE(fs::exists(path));

    // The directory does not exist, so the file cannot be opened and nothing is created.
    EXPECT_FALSE(open_app_log((dir / "missing" / "quorvel.log").string(), true));
    fs::remove_all(dir);
}
