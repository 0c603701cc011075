/*
 * Tests that pin down the exact command text build_rsync_arguments produces for one job, and the
 * helpers it is built from: fixed options, per-job switches, the dated backup folder, quoting, the
 * module folder, the exclude selection and the --verify comparison. Each test copies plain_job,
 * changes one or two fields and compares whole strings or searches for substrings, so any change
 * in option order or spacing shows up here. The exclude test also passes the text through
 * split_parameters to check that each piece comes back as a single argument.
 */
#include "run/rsync_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "exec/command_line.h"

namespace {

// Every dated name in the expectations comes from this time: the log name uses only its date
// (2008-03-07), and the backup folder uses the date plus hhmmss after an underscore
// (2008-03-07_090501).
const utc_time start{2008, 3, 7, 9, 5, 1};

// A job with a login, a hostpath that starts with a slash, backups off and no switches or
// excludes.
rsync_job_settings plain_job()
{
    rsync_job_settings job;
    job.label = "projects";
    job.host = "backup.example";
    job.share = "homes";
    job.hostpath = "/ann";
    job.login = "ann";
    job.source = "/home/ann/Documents/Projects/";
    job.log_file = "/srv/quorvel/log/projects-2008-03-07.log";
    return job;
}

}  // namespace

TEST(RsyncArguments, FullTextWithAndWithoutBackups)
{
    rsync_job_settings job = plain_job();
    std::string fixed = rsync_fixed_options;
    // The order is: fixed options, quoted log file, restore marker exclude, quoted source,
    // destination. The destination is login@host::share, then the hostpath, then /actual/label/.
    // It stays unquoted because it contains no blank.
    EXPECT_EQ(build_rsync_arguments(job, start),
              fixed + " --log-file=\"/srv/quorvel/log/projects-2008-03-07.log\""
                      " --exclude=.quorvel-restore-unfinished \"/home/ann/Documents/Projects/\" ann@backup.example::homes/ann/actual/projects/");
    job.keep_backups = true;
    // Turning backups on adds the --backup and --backup-dir pair between the log file and the
    // excludes, and changes nothing else.
    EXPECT_EQ(build_rsync_arguments(job, start),
              fixed + " --log-file=\"/srv/quorvel/log/projects-2008-03-07.log\""
                      " --backup --backup-dir=/ann/backup/projects/2008-03-07_090501/"
                      " --exclude=.quorvel-restore-unfinished \"/home/ann/Documents/Projects/\" ann@backup.example::homes/ann/actual/projects/");
    job.keep_backups = false;
    job.login = "";
    job.hostpath = "";
    // An empty login drops the "login@" part, and an empty hostpath drops its segment, giving
    // homes/actual/projects/.
    EXPECT_EQ(build_rsync_arguments(job, start),
              fixed + " --log-file=\"/srv/quorvel/log/projects-2008-03-07.log\""
                      " --exclude=.quorvel-restore-unfinished \"/home/ann/Documents/Projects/\" backup.example::homes/actual/projects/");
}

TEST(RsyncArguments, FixedOptionsKeepTheLastGoodCopyOnInterruption)
{
    std::string fixed = rsync_fixed_options;
    // A partial file goes to its own directory instead of over the destination file, so an
    // interrupted run leaves the previous copy whole. The check on "--partial " makes sure plain
    // --partial is absent.
    EXPECT_NE(fixed.find("--partial-dir=.rsync-partial"), std::string::npos);
    EXPECT_EQ(fixed.find("--partial "), std::string::npos);
    // rfind with position 0 equal to 0 is the starts-with test.
    EXPECT_EQ(fixed.rfind("-avzix ", 0), 0u);
    EXPECT_NE(fixed.find("--delete --delete-excluded --delete-after"), std::string::npos);
}

TEST(RsyncArguments, RsyncEndsOnItsOwnWhenTheServerNeverAnswers)
{
    std::string fixed = rsync_fixed_options;
    EXPECT_NE(fixed.find(" --contimeout=60 "), std::string::npos);
    // The timeouts must come last, because the fixed options end with rsync_time_limits, which
    // other runs reuse.
    EXPECT_TRUE(fixed.ends_with(" --timeout=600")) << fixed;
    // The runs that list and remove dated copies pass the same limits.
    EXPECT_TRUE(fixed.ends_with(std::string(" ") + rsync_time_limits)) << fixed;
}

TEST(RsyncArguments, BackupFolderIsAlwaysAbsoluteInTheModule)
{
    // backup_folder adds a leading slash only when the hostpath lacks one and keeps doubled
    // slashes as given. An empty hostpath gives a folder directly under the module root.
    const std::pair<std::string, std::string> rows[] = {
        {"/ann", "/ann/backup/projects/2008-03-07_090501/"},
        {"ann", "/ann/backup/projects/2008-03-07_090501/"},
        {"ann/sub/", "/ann/sub//backup/projects/2008-03-07_090501/"},
        {"//ann", "//ann/backup/projects/2008-03-07_090501/"},
        {"", "/backup/projects/2008-03-07_090501/"},
    };
    for (auto& [hostpath, folder] : rows)
        EXPECT_EQ(backup_folder(hostpath, "projects", start), folder) << hostpath;

    rsync_job_settings job = plain_job();
    // A trailing slash on the share and a missing slash on the hostpath still give one slash in
    // the destination and an absolute backup-dir.
    job.share = "homes/";
    job.hostpath = "ann";
    job.keep_backups = true;
    std::string fixed = rsync_fixed_options;
    EXPECT_EQ(build_rsync_arguments(job, start),
              fixed + " --log-file=\"/srv/quorvel/log/projects-2008-03-07.log\""
                      " --backup --backup-dir=/ann/backup/projects/2008-03-07_090501/"
                      " --exclude=.quorvel-restore-unfinished \"/home/ann/Documents/Projects/\" ann@backup.example::homes/ann/actual/projects/");
}

TEST(RsyncArguments, PiecesWithBlanksOrQuotesStayOneArgument)
{
    rsync_job_settings job = plain_job();
    job.label = "my docs";
    job.keep_backups = true;
    std::string text = build_rsync_arguments(job, start);
    // With a blank in the label, the whole "--backup-dir=..." word is quoted, not just its value,
    // so the option and path stay one argument.
    EXPECT_NE(text.find(" --backup \"--backup-dir=/ann/backup/my docs/2008-03-07_090501/\" "),
              std::string::npos);
    EXPECT_NE(text.find(" \"ann@backup.example::homes/ann/actual/my docs/\""), std::string::npos);
}

TEST(RsyncArguments, QuotingFollowsTheSplittingRules)
{
    // Each input is wrapped in double quotes and inner quotes get a backslash. Backslashes are
    // doubled only when they precede a quote or the closing quote, so "back\slash" is unchanged
    // while a trailing backslash becomes two.
    struct {
        std::string in;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"trailing\\", "\"trailing\\\\\""},
        {"back\\slash", "\"back\\slash\""},
        {"two\\\"", "\"two\\\\\\\"\""},
        {"", "\"\""},
    };
    for (auto& c : cases)
        EXPECT_EQ(quote_argument(c.in), c.quoted) << c.in;
    // Text without a blank or tab is left bare. A tab forces quotes just as a blank does.
    EXPECT_EQ(quote_if_needed("no-blanks"), "no-blanks");
    EXPECT_EQ(quote_if_needed("tab\there"), "\"tab\there\"");
}

TEST(RsyncArguments, LogName)
{
    // Only the date goes into the name, so 23:59:59 still names that day's log.
    EXPECT_EQ(rsync_log_name("/h/log", "docs", utc_time{2009, 1, 2, 23, 59, 59}),
              "/h/log/docs-2009-01-02.log");
}

TEST(RsyncArguments, ShareAndHostpathJoinWithOneSlash)
{
    // module_folder inserts one slash when neither side has one and drops the hostpath's leading
    // slash after a bare share. When both sides carry a slash, both are kept ("m//ann"). Either
    // side empty yields the other alone.
    const std::pair<std::pair<std::string, std::string>, std::string> rows[] = {
        {{"m", "ann"}, "m/ann"},
        {{"m", "/ann"}, "m/ann"},
        {{"m/", "ann"}, "m/ann"},
        {{"m/", "/ann"}, "m//ann"},
        {{"m", ""}, "m"},
        {{"m", "ann/sub"}, "m/ann/sub"},
        {{"", "ann"}, "ann"},
    };
    for (auto& [parts, folder] : rows)
        EXPECT_EQ(module_folder(parts.first, parts.second), folder) << parts.first << " " << parts.second;
    rsync_job_settings job = plain_job();
    job.share = "m";
    job.hostpath = "ann";
    job.keep_backups = true;
    EXPECT_EQ(rsync_destination(job), "ann@backup.example::m/ann/actual/projects/");
    EXPECT_NE(build_rsync_arguments(job, start).find(
                  " --backup --backup-dir=/ann/backup/projects/2008-03-07_090501/ "),
              std::string::npos);
}

TEST(RsyncArguments, ServerFoldersLieWhereTheRunPutsMirrorsAndDatedCopies)
{
    // Mirrors lie under module_folder(share, hostpath)/actual/. Backups lie under the module name
    // alone (the share up to its first slash), then the hostpath and /backup/, so "bk/sub" puts
    // them in bk/ann/backup/.
    struct {
        const char* share;
        const char* hostpath;
        const char* mirrors;
        const char* backups;
    } cases[] = {
        {"homes", "/ann", "homes/ann/actual/", "homes/ann/backup/"},
        {"homes", "", "homes/actual/", "homes/backup/"},
        {"bk/", "ann", "bk/ann/actual/", "bk/ann/backup/"},
        // A share with a folder of its own: the backup folder is absolute in the module.
        {"bk/sub", "/ann", "bk/sub/ann/actual/", "bk/ann/backup/"},
    };
    rsync_job_settings job = plain_job();
    for (auto& c : cases) {
        job.share = c.share;
        job.hostpath = c.hostpath;
        EXPECT_EQ(mirrors_folder(job), c.mirrors) << c.share << c.hostpath;
        EXPECT_EQ(backups_folder(job), c.backups) << c.share << c.hostpath;
        // The dated folder a run names lies in the backups folder.
        std::string module = std::string(c.share).substr(0, std::string(c.share).find('/'));
        // Concatenation works because backup_folder always starts with a slash: "bk" +
        // "/ann/backup/projects/..." gives bk/ann/backup/projects/...
        EXPECT_EQ(module + backup_folder(job.hostpath, job.label, start),
                  std::string(c.backups) + "projects/2008-03-07_090501/");
    }
    // The folder is appended as given. The "login@" part disappears when the login is empty.
    EXPECT_EQ(daemon_address(job, "bk/x/"), "ann@backup.example::bk/x/");
    job.login = "";
    EXPECT_EQ(daemon_address(job, "bk/x/"), "backup.example::bk/x/");
}

TEST(RsyncArguments, SwitchesChangeOnlyTheirOwnOption)
{
    const std::string fixed = rsync_fixed_options;
    // The fixed options from the first blank onward, so "-avzi" + after_x is the fixed text minus
    // its x flag.
    const std::string after_x = fixed.substr(fixed.find(' '));
    struct {
        bool rsync_job_settings::*key;
        std::string options;
    } rows[] = {
        {&rsync_job_settings::cross_mounts, "-avzi" + after_x},
        {&rsync_job_settings::hard_links, fixed + " -H"},
        {&rsync_job_settings::acls, fixed + " -A"},
        {&rsync_job_settings::xattrs, fixed + " -X"},
        {&rsync_job_settings::sparse, fixed + " -S"},
    };
    EXPECT_EQ(rsync_options(plain_job()), fixed);
    for (auto& row : rows) {
        rsync_job_settings job = plain_job();
        // The pointer to member sets just the one flag this row tests.
        job.*row.key = true;
        EXPECT_EQ(rsync_options(job), row.options);
        // The switched options must be followed directly by --log-file, so switches never land
        // after the excludes or paths.
        EXPECT_EQ(build_rsync_arguments(job, start).rfind(row.options + " --log-file=", 0), 0u);
    }
    rsync_job_settings all = plain_job();
    all.cross_mounts = all.hard_links = all.acls = all.xattrs = all.sparse = true;
    EXPECT_EQ(rsync_options(all), "-avzi" + after_x + " -H -A -X -S");
}

TEST(RsyncArguments, EachExcludeIsOneArgumentBeforeTheSource)
{
    rsync_job_settings job = plain_job();
    job.excludes = {"*.tmp", "Cache Folder/", "--delete", "say \"hi\"", "[a-z]\\*", "Café/"};
    job.exclude_file = "/home/q/config/ann/my list.txt";
    // Each pattern becomes one --exclude= word, quoted only if it has a blank or quote. A pattern
    // such as "--delete" stays glued to "--exclude=" and so never reads as an option. Backslashes
    // and non-ASCII bytes pass unchanged, and --exclude-from is always quoted.
    EXPECT_EQ(build_rsync_arguments(job, start),
              std::string(rsync_fixed_options) +
                  " --log-file=\"/srv/quorvel/log/projects-2008-03-07.log\""
                  " --exclude=.quorvel-restore-unfinished"
                  " --exclude=*.tmp \"--exclude=Cache Folder/\" --exclude=--delete"
                  " \"--exclude=say \\\"hi\\\"\" --exclude=[a-z]\\* --exclude=Café/"
                  " --exclude-from=\"/home/q/config/ann/my list.txt\""
                  " \"/home/ann/Documents/Projects/\" ann@backup.example::homes/ann/actual/projects/");
    // What the runner hands to rsync: each pattern whole, behind its own --exclude=.
    const std::vector<std::string> split = split_parameters(build_rsync_arguments(job, start));
    // After splitting, each pattern must appear exactly once as a whole word.
    for (const std::string& pattern : job.excludes)
        EXPECT_EQ(std::count(split.begin(), split.end(), "--exclude=" + pattern), 1) << pattern;
}

TEST(RsyncArguments, TheRunsSelectionLeavesOutARestoresMarkerAndTheExcludes)
{
    rsync_job_settings job = plain_job();
    // The restore marker exclude always comes first, then the patterns in order, then the exclude
    // file.
    EXPECT_EQ(selection_options(job), "--exclude=.quorvel-restore-unfinished");
    job.excludes = {"*.tmp", "cache dir/"};
    job.exclude_file = "/home/ann/ex.lst";
    EXPECT_EQ(selection_options(job), "--exclude=.quorvel-restore-unfinished --exclude=*.tmp "
                                      "\"--exclude=cache dir/\" --exclude-from=\"/home/ann/ex.lst\"");
    // The comparison of --verify selects as the run does, with the run's switches.
    job.cross_mounts = true;
    job.hard_links = true;
    job.acls = true;
    // The comparison maps the switches as the run does: cross_mounts drops -x, while hard_links
    // and acls add -H and -A.
    EXPECT_TRUE(comparison_arguments(job).starts_with("-n -c -a -H -A -8 "));
    EXPECT_NE(comparison_arguments(job).find(selection_options(job)), std::string::npos);
}

TEST(RsyncArguments, ComparisonOfTheSourceWithItsMirror)
{
    rsync_job_settings job = plain_job();
    // A dry run with checksums and a shorter connect timeout. The destination is quoted even
    // without blanks.
    const std::string options =
        "-n -c -a -x -8 --delete --stats --partial-dir=.rsync-partial --contimeout=10 "
        "--timeout=600 \"--out-format=%i %l %n\" --exclude=.quorvel-restore-unfinished "
        "\"/home/ann/Documents/Projects/\" ";
    EXPECT_EQ(comparison_arguments(job),
              options + "\"ann@backup.example::homes/ann/actual/projects/\"");
    // Names the daemon would read as patterns name only themselves; the module never is one.
    job.share = "ho*mes";
    job.hostpath = "/a[n]n";
    job.label = "d*cs?";
    EXPECT_EQ(comparison_arguments(job),
              options + "\"ann@backup.example::ho*mes/a\\[n]n/actual/d\\*cs\\?/\"");
    std::string fixed = rsync_fixed_options;
    // These are the flags and partial-dir the comparison also uses, so a change to the fixed
    // options must keep them.
    for (const char* option : {"-avzix ", "--partial-dir=.rsync-partial "})
        EXPECT_NE(fixed.find(option), std::string::npos) << "the comparison selects as the run: " << option;
}
