// Tests of the keepdays value, the choice of dated folders to remove and the rsync runs
// that list and remove them.
#include "run/retention.h"

#include <gtest/gtest.h>

#include "exec/command_line.h"

namespace {

// The start every removal choice is measured from; thirty days before it is 2026-11-13 09:30:00,
// the edge that the last two names of the removal test straddle.
const utc_time run_start{2026, 12, 13, 9, 30, 0};

rsync_job_settings job_of(const std::string& hostpath, const std::string& label)
{
    rsync_job_settings job;
    job.host = "127.0.0.5";
    job.share = "bk/sub";
    job.hostpath = hostpath;
    job.login = "ann";
    job.label = label;
    return job;
}

}  // namespace

// The value is read as decimal digits only: leading zeros are dropped first, so "000" leaves no
// digits and gives 0. More than five significant digits are refused before std::stoi, so a
// twenty-digit value is refused rather than overflowing int.
TEST(KeepDays, WholeNumbersFromZeroTo36500AndNothingElse)
{
    const struct {
        const char* written;
        std::optional<int> days;
    } cases[] = {
        {"", 0}, {"0", 0}, {"000", 0}, {"1", 1}, {"30", 30}, {"030", 30}, {"36500", 36500},
        {"36501", std::nullopt}, {"-1", std::nullopt}, {"+30", std::nullopt},
        {"abc", std::nullopt}, {"1e9", std::nullopt}, {"30 days", std::nullopt},
        {"3 0", std::nullopt}, {" 30", std::nullopt}, {"1.5", std::nullopt},
        {"0x1F", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keep_days_of(c.written), c.days) << '"' << c.written << '"';
}

// Trace at 30 days: "notes", the impossible date and the ".old" name are not stamps, and the 2999
// stamp is after the start. Of the six left, sorted by time, this run's own is dropped as the
// newest. Removed are those strictly before 2026-11-13 09:30:00, oldest first.
TEST(DatedCopiesToRemove, OlderThanTheDaysButNeverTheNewestNorAnythingElse)
{
    const std::vector<std::string> names = {
        "2026-11-03_093000",      // 40 days before the run
        "notes",
        "2020-01-01_000000",
        "2026-13-45_999999",      // no such date
        "2026-12-01_000000.old",
        "2026-12-03_093000",      // 10 days before
        "2999-01-01_000000",      // from a clock that was wrong
        "2026-12-13_093000",      // this run's own
        "2026-11-13_093000",      // exactly 30 days before: kept
        "2026-11-13_092959",      // a second more: removed
    };
    EXPECT_EQ(dated_copies_to_remove(names, run_start, 30),
              (std::vector<std::string>{"2020-01-01_000000", "2026-11-03_093000",
                                        "2026-11-13_092959"}));
    // Zero days keeps for ever: the names are not even looked at.
    EXPECT_TRUE(dated_copies_to_remove(names, run_start, 0).empty());
    EXPECT_TRUE(dated_copies_to_remove({}, run_start, 30).empty());

    // The newest copy stamped at or before the run stays, however old; a later stamp
    // does not count as the newest.
    EXPECT_EQ(dated_copies_to_remove({"2021-05-05_050505", "2020-01-01_000000"}, run_start, 1),
              std::vector<std::string>{"2020-01-01_000000"});
    // The 2999 stamp is left out before the newest is chosen, so 2020 is the newest and stays.
    EXPECT_TRUE(
        dated_copies_to_remove({"2020-01-01_000000", "2999-01-01_000000"}, run_start, 1).empty());
}

// Each folder on the way down gets its own include ending in "/", so rsync descends into it. The
// stamp's include admits only stamp-named folders one level below the label, and "--exclude=*"
// hides everything else.
TEST(DatedCopiesListing, AsksForTheFoldersDownToTheLabelAndItsStampsFromTheModulesTop)
{
    const std::string stamp = "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]_"
                              "[0-9][0-9][0-9][0-9][0-9][0-9]/";
    // "my docs" holds a blank, so each pattern naming it is one quoted argument that
    // split_parameters gives back whole.
    EXPECT_EQ(split_parameters(dated_copies_listing_arguments(job_of("ann", "my docs"), "/l/x.log")),
              (std::vector<std::string>{
                  "--list-only", "-r", "--contimeout=60", "--timeout=600", "--log-file=/l/x.log",
                  "--include=/ann/", "--include=/ann/backup/", "--include=/ann/backup/my docs/",
                  "--include=/ann/backup/my docs/" + stamp, "--exclude=*", "ann@127.0.0.5::bk/"}));
    // Wildcards in the hostpath are escaped where rsync reads escapes (in a pattern that
    // holds one), runs of "/" are one.
    EXPECT_EQ(split_parameters(dated_copies_listing_arguments(job_of("//a\\b//[x]", "docs"), "/l")),
              (std::vector<std::string>{
                  "--list-only", "-r", "--contimeout=60", "--timeout=600", "--log-file=/l",
                  "--include=/a\\b/", "--include=/a\\\\b/\\[x]/", "--include=/a\\\\b/\\[x]/backup/",
                  "--include=/a\\\\b/\\[x]/backup/docs/",
                  "--include=/a\\\\b/\\[x]/backup/docs/" + stamp, "--exclude=*",
                  "ann@127.0.0.5::bk/"}));
}

// Listed paths are relative to the module's top, and a dated folder is one level below
// backup/<label>. Here that is four components, so stamp-named folders higher up never count. The
// file line is skipped because it does not start with 'd', and "2026-13-45_999999" is not a real
// date. Four words (mode, size, date, time) come before each path, and the line ending in "\r\n"
// is still counted.
TEST(DatedCopiesListing, FindsTheStampedFoldersInsideTheLabelsFolderOnly)
{
    // What rsync writes to its log for such a listing (a stamp-named label and hostpath
    // folder, a file and a bad stamp never count).
    const std::string log =
        "2026/12/13 09:45:44 [28372] receiving file list\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:30 .\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:31 2020-01-01_000000\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:31 2020-01-01_000000/backup\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:30 2020-01-01_000000/backup/2021-01-01_000000\r\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:30 2020-01-01_000000/backup/2021-01-01_000000/2022-02-02_020202\n"
        "2026/12/13 09:45:44 [28372] -rw-r--r--              5 2026/12/13 09:45:30 2020-01-01_000000/backup/2021-01-01_000000/2023-03-03_030303\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:30 2020-01-01_000000/backup/2021-01-01_000000/2026-13-45_999999\r\n"
        "2026/12/13 09:45:44 [28372] drwxr-xr-x          4,096 2026/12/13 09:45:30 2020-01-01_000000/backup/2021-01-01_000000/2024-04-04_040404\r\n"
        "2026/12/13 09:45:44 [28372] sent 190 bytes  received 326 bytes  total size 0\n";
    EXPECT_EQ(dated_folders_listed(job_of("2020-01-01_000000", "2021-01-01_000000"), log),
              (std::vector<std::string>{"2022-02-02_020202", "2024-04-04_040404"}));
    // An empty log gives no folders.
    EXPECT_TRUE(dated_folders_listed(job_of("", "docs"), "").empty());
}

// The hostpath's component "a*n" holds a wildcard, so it is sent to the daemon as "a\*n" and names
// only itself. The other components go as they are. The empty folder comes before the destination,
// so its emptiness is mirrored over backup/docs/.
TEST(DatedCopiesRemoval, MirrorsTheEmptyFolderOverTheLabelsFolderNamingEachOne)
{
    EXPECT_EQ(split_parameters(dated_copies_removal_arguments(
                  job_of("/a*n/b", "docs"), "/tmp/empty/", "/l/d.log",
                  {"2020-01-01_000000", "2026-11-03_093000"})),
              (std::vector<std::string>{
                  "-r", "--delete", "--contimeout=60", "--timeout=600", "--log-file=/l/d.log",
                  "--include=/2020-01-01_000000/***", "--include=/2026-11-03_093000/***",
                  "--exclude=*", "/tmp/empty/", "ann@127.0.0.5::bk/a\\*n/b/backup/docs/"}));
}

// Only a deleted entry whose whole name, without its final "/", is a stamp counts. So
// "2020-01-01_000000/f" and ".../sub/" do not count. Names come in log order, and the folder
// appears after what it held.
TEST(DatedCopiesRemoval, TheLogNamesTheFoldersRsyncDeleted)
{
    const std::string log = "2026/12/13 10:57:29 [20313] building file list\n"
                            "2026/12/13 10:57:29 [20313] *deleting   2021-01-01_000000/\n"
                            "2026/12/13 10:57:29 [20313] *deleting   2020-01-01_000000/f\n"
                            "2026/12/13 10:57:29 [20313] *deleting   2020-01-01_000000/sub/\n"
                            "2026/12/13 10:57:29 [20313] *deleting   2020-01-01_000000/\r\n"
                            "2026/12/13 10:57:29 [20313] sent 111 bytes  received 91 bytes\n";
    EXPECT_EQ(dated_folders_removed(log),
              (std::vector<std::string>{"2021-01-01_000000", "2020-01-01_000000"}));
}
