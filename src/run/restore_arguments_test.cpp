/*
 * Checks where a restore finds a directory's copies in the daemon's module and the argument text
 * of its pulls. job_of builds run settings for the label "docs" on one host. place_of turns them
 * into the module's top and the parents of actual/ and backup/, which copy_folder joins with the
 * label and an optional dated folder. Listed entries are checked for their leading "./" and mark,
 * and restore_arguments is checked for its exact text, with and without a file list.
 */
#include "run/restore_arguments.h"

#include <gtest/gtest.h>

namespace {

// Only the login, share and hostpath vary between rows; the label and host stay fixed.
rsync_job_settings job_of(std::string login, std::string share, std::string hostpath)
{
    rsync_job_settings job;
    job.label = "docs";
    job.host = "backup.example";
    job.share = std::move(share);
    job.hostpath = std::move(hostpath);
    job.login = std::move(login);
    return job;
}

}  // namespace

TEST(RestoreArguments, WhereTheCopiesLieInTheModule)
{
    struct row {
        rsync_job_settings job;
        std::string module_top, mirror, dated;
    };
    // With an empty login there is no "login@" part, and with an empty hostpath actual/ and
    // backup/ lie directly below the module's top. A share "bk/" with a trailing slash still names
    // module bk with nothing below it.
    const row rows[] = {
        {job_of("ann", "homes", "/ann"), "ann@backup.example::homes/", "ann/actual/docs",
         "ann/backup/docs/2026-01-02_000000"},
        {job_of("", "homes", ""), "backup.example::homes/", "actual/docs",
         "backup/docs/2026-01-02_000000"},
        {job_of("ann", "bk/", ""), "ann@backup.example::bk/", "actual/docs",
         "backup/docs/2026-01-02_000000"},
        // The share's own folders hold the mirrors; the run's backup folder is absolute in
        // the module, below the hostpath alone.
        {job_of("ann", "bk/x//y", "/./ann/"), "ann@backup.example::bk/", "x/y/ann/actual/docs",
         "ann/backup/docs/2026-01-02_000000"},
        {job_of("ann", "bk/sub", ""), "ann@backup.example::bk/", "sub/actual/docs",
         "backup/docs/2026-01-02_000000"},
    };
    for (const row& r : rows) {
        server_place place = place_of(r.job);
        EXPECT_EQ(place.module_top, r.module_top);
        EXPECT_EQ(copy_folder(place, "docs", ""), r.mirror);
        EXPECT_EQ(copy_folder(place, "docs", "2026-01-02_000000"), r.dated);
    }
}

TEST(RestoreArguments, ListedEntriesNeverReadAsCommentsOrOptions)
{
    // "#notes" could read as a comment line and "-dash" as an option, but every entry begins with
    // "./". An empty before_mark drops the "/./" mark altogether.
    EXPECT_EQ(listed_entry("ann/actual/docs", "#notes"), "./ann/actual/docs/./#notes");
    EXPECT_EQ(listed_entry("actual/docs", "-dash/a b"), "./actual/docs/./-dash/a b");
    EXPECT_EQ(listed_entry("", "actual/docs/#notes"), "./actual/docs/#notes");
    server_place place = place_of(job_of("ann", "homes", "/ann"));
    EXPECT_EQ(dated_copies_folder(place, "docs"), "ann/backup/docs");
    EXPECT_EQ(copy_below_place("docs", "2026-01-02_000000"), "backup/docs/2026-01-02_000000");
}

TEST(RestoreArguments, PullsKeepWhatTheyReplaceAndDeleteNothing)
{
    restore_pull pull;
    pull.source = "ann@backup.example::homes/ann/actual/docs/";
    pull.destination = "/home/ann/My Documents/";
    pull.stamp = "2026-12-13_093100";
    // The fixed part: the marker's exclude is left unquoted, while the out-format is quoted
    // because it holds blanks.
    const std::string fixed = std::string(restore_fixed_options) +
                              " --exclude=.quorvel-restore-unfinished \"--out-format=%i %l %n\"";
    EXPECT_EQ(restore_arguments(pull),
              fixed + " --backup \"--suffix=.before-restore-2026-12-13_093100\""
                      " \"ann@backup.example::homes/ann/actual/docs/\" \"/home/ann/My Documents/\"");
    // With a file list the source becomes the module's top. After the --backup suffix come
    // --from0, --files-from and -r, while -n sits before --backup.
    pull.source = "ann@backup.example::homes/";
    pull.files_from = "/tmp/quorvel-list";
    pull.recursive = true;
    pull.dry_run = true;
    EXPECT_EQ(restore_arguments(pull),
              fixed + " -n --backup \"--suffix=.before-restore-2026-12-13_093100\""
                      " --from0 \"--files-from=/tmp/quorvel-list\" -r"
                      " \"ann@backup.example::homes/\" \"/home/ann/My Documents/\"");
    // Even a recursive dry pull from a list passes no --delete, so nothing local is removed.
    EXPECT_EQ(restore_arguments(pull).find("--delete"), std::string::npos);
}
