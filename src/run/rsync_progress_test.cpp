// Tests of reading rsync's client log while it grows, and of the progress line.
#include "run/rsync_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string sent = "2026/12/13 05:04:41 [26706] <f+++++++++ docs/a.txt\n";

std::uint64_t files_in(const std::string& text)
{
    rsync_log_lines lines;
    take_log_bytes(lines, text);
    return lines.files_sent;
}

void append(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

}  // namespace

TEST(RsyncLogLines, CountsItemizedFilesOnly)
{
    const std::pair<std::string, std::uint64_t> rows[] = {
        {sent, 1},
        {"2026/12/13 05:04:41 [26706] >f+++++++++ f1\n", 1},
        {"2026/12/13 05:04:41 [1] <f.st...... changed\n", 1},
        {"2026/12/13 05:04:41 [26706] cd+++++++++ sub/\n", 0},
        {"2026/12/13 05:04:41 [26706] *deleting   gone.txt\n", 0},
        {"2026/12/13 05:04:41 [26706] building file list\n", 0},
        {"2026/12/13 05:04:41 [26706] sent 392 bytes  received 123 bytes\n", 0},
        {"<f+++++++++ no prefix\n", 0},
        {"2026/12/13 05:04:41 [26706] <f+++\n", 0},
        // A file name with a line break: rsync writes it as \#012; raw, the second half
        // is no line of its own.
        {"2026/12/13 05:04:41 [26706] <f+++++++++ new\\#012line\n", 1},
        {"2026/12/13 05:04:41 [26706] <f+++++++++ new\nline\n", 1},
        // Invalid UTF-8 and a line far longer than anything kept.
        {"2026/12/13 05:04:41 [26706] <f+++++++++ \xFF\xFE\xC3\n", 1},
        {"2026/12/13 05:04:41 [26706] <f+++++++++ " + std::string(1 << 20, 'x') + "\n" + sent, 2},
        {std::string(1 << 20, '<') + "f+++++++++ \n", 0},
        // An unfinished last line waits for its end.
        {sent + sent.substr(0, 40), 1},
        {"", 0},
    };
    for (auto& [text, files] : rows)
        EXPECT_EQ(files_in(text), files) << text.substr(0, 80);
}

TEST(RsyncLogLines, LinesSplitAnywhereCountTheSame)
{
    const std::string text = sent + "2026/12/13 05:04:41 [26706] cd+++++++++ sub/\n" + sent + sent;
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        rsync_log_lines lines;
        for (std::size_t at = 0; at < text.size(); at += piece)
            take_log_bytes(lines, std::string_view(text).substr(at, piece));
        EXPECT_EQ(lines.files_sent, 3u) << piece;
    }
}

TEST(RsyncLogLines, KeepsTheFirstErrorOfTheLinesSplitAnywhere)
{
    const std::string text = sent + "2026/12/13 05:04:41 [26706] rsync: [sender] send_files failed to open \"/d/x\": Permission denied (13)\n" +
                             sent + "2026/12/13 05:04:41 [26706] file has vanished: \"/d/y\"\n" +
                             "2026/12/13 05:04:41 [26706] rsync error: some files/attrs were not transferred (code 23)\n";
    for (std::size_t piece = 1; piece <= text.size(); piece += 7) {
        rsync_log_lines lines;
        for (std::size_t at = 0; at < text.size(); at += piece)
            take_log_bytes(lines, std::string_view(text).substr(at, piece));
        EXPECT_EQ(lines.files_sent, 2u) << piece;
        EXPECT_EQ(lines.first_error,
                  "rsync: [sender] send_files failed to open \"/d/x\": Permission denied (13)")
            << piece;
    }
    // An unended line is no report yet; a reason longer than any shown is kept in part.
    rsync_log_lines lines;
    take_log_bytes(lines, "2026/12/13 05:04:41 [26706] @ERROR: not ended");
    EXPECT_FALSE(lines.first_error);
    take_log_bytes(lines, std::string(1 << 16, 'x') + "\n");
    ASSERT_TRUE(lines.first_error);
    EXPECT_EQ(lines.first_error->rfind("@ERROR: not endedxxx", 0), 0u);
    EXPECT_LT(lines.first_error->size(), 1200u);
}

TEST(RsyncLogFollower, ReadsOnlyWhatThisRunAppendsAndKeepsReadingAReplacedLog)
{
    fs::path dir = fs::temp_directory_path() / ("quorvel-progress-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "docs-2026-12-13.log";

    // Not there yet: nothing readable until rsync makes it, then all of it is this run's.
    rsync_log_follower absent = follow_rsync_log(log.string());
    EXPECT_FALSE(read_new_log_lines(absent));
    append(log, sent + sent);
    ASSERT_TRUE(read_new_log_lines(absent));
    EXPECT_EQ(absent.lines.files_sent, 2u);

    // Already there with an earlier run's lines: only what follows counts.
    rsync_log_follower follower = follow_rsync_log(log.string());
    ASSERT_TRUE(read_new_log_lines(follower));
    EXPECT_EQ(follower.lines.files_sent, 0u);
    append(log, sent);
    ASSERT_TRUE(read_new_log_lines(follower));
    EXPECT_EQ(follower.lines.files_sent, 1u);
    append(log, sent.substr(0, 20));
    ASSERT_TRUE(read_new_log_lines(follower));
    append(log, sent.substr(20) + sent);
    ASSERT_TRUE(read_new_log_lines(follower));
    EXPECT_EQ(follower.lines.files_sent, 3u);

    // Deleted and replaced by a file of someone else's: the open log is still the one
    // read, and nothing breaks.
    // (Windows refuses to delete a file that is open, so there it cannot be replaced.)
    {
        std::ofstream rsync_side(log, std::ios::binary | std::ios::app);
        std::error_code open_elsewhere;
        if (fs::remove(log, open_elsewhere)) {
            append(log, sent + sent + sent + sent);
            rsync_side << sent << std::flush;
            ASSERT_TRUE(read_new_log_lines(follower));
            EXPECT_EQ(follower.lines.files_sent, 4u);
        }
    }
    absent.file.reset();
    follower.file.reset();
    // A directory in its place from the start: never readable, never a crash.
    fs::remove(log);
    fs::create_directories(log);
    rsync_log_follower directory = follow_rsync_log(log.string());
    EXPECT_FALSE(read_new_log_lines(directory) && directory.lines.files_sent != 0);
    fs::remove_all(dir);
}

TEST(RsyncLogFollower, AppendedTextIsWhatFollowsItsStart)
{
    fs::path dir = fs::temp_directory_path() / ("quorvel-appended-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "docs-2026-12-13.log";
    EXPECT_EQ(appended_log_text(follow_rsync_log(log.string()), 100), "");
    append(log, "an earlier run\n");
    rsync_log_follower follower = follow_rsync_log(log.string());
    append(log, sent + "more\n");
    EXPECT_EQ(appended_log_text(follower, 100), sent + "more\n");
    EXPECT_EQ(appended_log_text(follower, 5), sent.substr(0, 5));
    fs::remove_all(dir);
}

TEST(ProgressText, CountAndTime)
{
    struct row {
        std::optional<std::uint64_t> files;
        std::uint64_t seconds;
        const char* text;
    };
    const row rows[] = {
        {0, 0, "Working... 0 files sent, 0:00"},
        {1, 9, "Working... 1 file sent, 0:09"},
        {1234, 135, "Working... 1,234 files sent, 2:15"},
        {999, 3599, "Working... 999 files sent, 59:59"},
        {1000, 3600, "Working... 1,000 files sent, 1:00:00"},
        {1234567, 45296, "Working... 1,234,567 files sent, 12:34:56"},
        {std::nullopt, 75, "Working... 1:15"},
    };
    for (const row& r : rows)
        EXPECT_EQ(progress_text(r.files, r.seconds), r.text);
}

TEST(FileInFlight, TheLastReportOfAFileStillMoving)
{
    // rsync's own output while sending a file of 30 MB, as --progress writes it.
    const std::string moving =
        "<f+++++++++ big.bin\n\r         32,768   0%   31.25MB/s    0:00:00  "
        "\r      8,421,376  28%    7.35MB/s    0:00:02  ";
    struct row {
        std::string tail;
        std::optional<file_in_flight> sending;
    };
    const row rows[] = {
        {moving, file_in_flight{"8,421,376", 28, "7.35MB/s"}},
        {"\r  3,221,225,472 100%  112.04MB/s    0:00:00  ", file_in_flight{"3,221,225,472", 100, "112.04MB/s"}},
        {"\r              0   0%    0.00kB/s    0:00:00", file_in_flight{"0", 0, "0.00kB/s"}},
        {"\r  12,345  50%  512B/s  1:02:03:04", file_in_flight{"12,345", 50, "512B/s"}},
        // The file's closing report, and the next file's item line after it.
        {moving + "\r     30,000,000 100%    7.68MB/s    0:00:03 (xfr#2, to-chk=0/3)\n", std::nullopt},
        {moving + "\r     30,000,000 100%    7.68MB/s    0:00:03 (xfr#2, to-chk=1/3)\n<f+++++++++ c.bin\n",
         std::nullopt},
        // Cut reports, other text, bytes that are no report.
        {"\r      8,421,376  28%    7.3", std::nullopt},
        {"\r      8,421,376  28%", std::nullopt},
        {"\r      8,421,3\xff\xfe  28%    7.35MB/s    0:00:02", std::nullopt},
        {"\r      8,421,376  280%    7.35MB/s    0:00:02", std::nullopt},
        {"\r      8,421,376  28%    fast    0:00:02", std::nullopt},
        {"\r      8,421,376  28%    .MB/s    0:00:02", std::nullopt},
        {"\r ,  28%    7.35MB/s    0:00:02", std::nullopt},
        {"sending incremental file list\n<f+++++++++ big.bin\n", std::nullopt},
        {"", std::nullopt},
        {"\r", std::nullopt},
    };
    for (const row& r : rows)
        EXPECT_EQ(file_in_flight_of(r.tail), r.sending) << r.tail;
}

TEST(ProgressText, AFileInFlightFollowsTheCountAndTime)
{
    EXPECT_EQ(progress_text(0, 19, file_in_flight{"3,221,225,472", 75, "112.04MB/s"}),
              "Working... 0 files sent, 0:19 - 3,221,225,472 bytes (75%), 112.04MB/s");
    EXPECT_EQ(progress_text(std::nullopt, 19, file_in_flight{"0", 0, "0.00kB/s"}),
              "Working... 0:19 - 0 bytes (0%), 0.00kB/s");
}

TEST(ProgressText, WaitingForABusyServer)
{
    EXPECT_EQ(busy_wait_text(2, 5), "Waiting for the busy server... try 2, 0:05");
    EXPECT_EQ(busy_wait_text(11, 3725), "Waiting for the busy server... try 11, 1:02:05");
}
