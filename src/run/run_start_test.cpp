#include "run/run_start.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/home_lock.h"

namespace fs = std::filesystem;

namespace {

utc_time at(int year, int month, int day, int hour, int minute, int second)
{
    return utc_time{year, month, day, hour, minute, second};
}

}  // namespace

TEST(UtcSeconds, CountsFromTheEpoch)
{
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

TEST(HomeLock, SecondHolderIsRefusedAndOddFilesFail)
{
    fs::path dir = fs::temp_directory_path() / ("quorvel-lock-test-" + std::to_string(getpid()));
    fs::create_directories(dir / "a-directory");
    // Windows lets only some accounts make links; where none can be made, that case is left out.
    std::error_code no_link;
    fs::create_symlink(dir / "elsewhere", dir / "a-link", no_link);

    EXPECT_EQ(take_home_lock((dir / "missing" / "quorvel.lock").string()), home_lock_result::failed);
    EXPECT_EQ(take_home_lock((dir / "a-directory").string()), home_lock_result::failed);
    if (!no_link) {
        EXPECT_EQ(take_home_lock((dir / "a-link").string()), home_lock_result::failed);
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }

    std::string path = (dir / "quorvel.lock").string();
    ASSERT_EQ(take_home_lock(path), home_lock_result::taken);
    // flock belongs to the open file: a second opening, even in this process, is refused.
    EXPECT_EQ(take_home_lock(path), home_lock_result::held_elsewhere);

    EXPECT_EQ(read_home_lock_note(), "");
    ASSERT_TRUE(write_home_lock_note("2026-12-03 04:05:06\n"));
    ASSERT_TRUE(write_home_lock_note("short\n"));
    EXPECT_EQ(read_home_lock_note(), "short\n");
    // Windows keeps a file that this process holds open until the process ends.
    std::error_code still_held;
    fs::remove_all(dir, still_held);
}
