// Tests of the plan of a directory: every refusal, their order, and the texts of a job.
#include "run/directory_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A machine with a few directories: /data, /srv/photos, /home/ann/Documents/Projects,
// the relative "data", /restoring, which holds an unfinished restore's marker, and the
// empty /empty; files of patterns /lists/ex.lst, ex.lst in the configuration folder and
// the too large /big.lst. %documents% is /home/ann/Documents and %nosuch% names no
// folder. rsync takes absolute paths without a "|".
local_side test_machine()
{
    // A fake machine made only of fixed answers, so every refusal can be reached without touching
    // the disk; each lambda below compares whole path strings, and nothing else counts.
    local_side local;
    // Any "%nosuch%" in the text fails the whole expansion; only the first "%documents%" is
    // replaced, so "%documents%/Projects" becomes "/home/ann/Documents/Projects".
    local.expand_path = [](const std::string& configured) -> std::optional<std::string> {
        if (configured.find("%nosuch%") != std::string::npos)
            return std::nullopt;
        std::string path = configured;
        const std::string name = "%documents%";
        if (std::size_t at = path.find(name); at != std::string::npos)
            path.replace(at, name.size(), "/home/ann/Documents");
        return path;
    };
    // The relative "data" counts as a directory here, but rsync_path refuses it for lacking a
    // leading "/", so that row reaches bad_directory through an empty job.source and is still
    // shown as "data".
    local.is_directory = [](const std::string& path) {
        return path == "/data" || path == "/srv/photos" ||
               path == "/home/ann/Documents/Projects" || path == "data" || path == "/empty" ||
               path == "/restoring";
    };
    local.is_empty_directory = [](const std::string& path) { return path == "/empty"; };
    // "/home/q/config/ann/ex.lst" is what exclude_file_path makes of the relative "ex.lst" with
    // test_run's config_dir; "/big.lst" is one byte over the limit, and any other path, "/data"
    // included, reads as unreadable.
    local.readable_file_size = [](const std::string& path) -> std::optional<std::uintmax_t> {
        if (path == "/lists/ex.lst" || path == "/home/q/config/ann/ex.lst")
            return 10;
        if (path == "/big.lst")
            return max_exclude_file_bytes + 1;
        return std::nullopt;
    };
    local.holds_restore_marker = [](const std::string& path) { return path == "/restoring"; };
    local.mounts_not_crossed = [](const std::string&) { return std::vector<std::string>{}; };
    // Refuses an empty path, a relative one or one holding "|". A label of "a|b" puts "|" into the
    // log path, leaving job.log_file empty, so only the last check refuses it.
    local.rsync_path = [](const std::string& path, bool final_slash) -> std::optional<std::string> {
        if (path.empty() || path[0] != '/' || path.find('|') != std::string::npos)
            return std::nullopt;
        return final_slash ? path + "/" : path;
    };
    return local;
}

// The log folder and start time shape the log name and the --backup-dir folder expected in
// JobHoldsTheTextsRsyncIsGiven; the config folder resolves the relative exclude file.
const run_context test_run{"/home/q/log", {2026, 3, 7, 9, 5, 1}, "/home/q/config/ann"};

// A directory that runs; each row changes what it tests.
directory_entry docs(std::string path = "/data", std::string label = "docs",
                     std::string host = "nas", std::string share = "bk",
                     std::string hostpath = "/ann")
{
    // Fills the fields in declaration order: section, path, label, host, share, hostpath, login,
    // password and backup. allowempty, the exclude keys and keepdays stay empty, and the "a
    // directory that runs" row shows that such an entry runs.
    return {"dir0", path, label, host, share, hostpath, "ann", "secret", ""};
}

// Sets allowempty to "yes" so the empty-source check is passed over.
directory_entry allowing_empty(directory_entry entry)
{
    entry.allowempty = "yes";
    return entry;
}

directory_entry excluding_from(directory_entry entry, std::string file)
{
    entry.excludefrom = file;
    return entry;
}

// The entry with its keepdays value.
directory_entry keeping(std::string keepdays, directory_entry entry = docs())
{
    entry.keepdays = std::move(keepdays);
    return entry;
}

}  // namespace

// Each row is one fact about plan_directory: whether an entry is planned, which refusal comes
// first and in which form the box shows its path.
TEST(DirectoryPlan, EveryRefusalInItsOrder)
{
    // Long enough that the row expects the argument text to be refused as too long rather than
    // passed on.
    const std::string long_hostpath(4000, 'x');
    // An empty optional: the plan carries no refusal and rsync would start.
    const std::optional<refusal> runs;
    struct row {
        const char* what;
        // These are planned into the same claims first, so only the server folders they claim
        // affect the row.
        std::vector<directory_entry> earlier;  // planned first, in the same run
        directory_entry entry;
        bool planned;
        std::optional<refusal> refused;
        // The local form when refused before job.source is checked; rsync's form, with its final
        // "/", from then on.
        std::string shown_path;
    };
    // Claiming happens after the label check but before the directory checks, which is why
    // "%nosuch%" claims nothing while "/missing" and "/restoring" still hold "docs"; an empty host
    // returns from claim_destination without inserting anything.
    const row rows[] = {
        {"no path: switched off", {}, docs(""), false, runs, ""},
        {"no label: switched off", {}, docs("/data", ""), false, runs, ""},
        {"no path and a bad label: switched off", {}, docs("", ".."), false, runs, ""},
        {"a directory that runs", {}, docs(), true, runs, "/data/"},
        {"a folder name that expands", {}, docs("%documents%/Projects"), true, runs,
         "/home/ann/Documents/Projects/"},
        {"a folder name that does not expand, shown as written", {}, docs("%nosuch%/x"), true,
         refusal::bad_directory, "%nosuch%/x"},
        {"expansion before the label", {}, docs("%nosuch%", ".."), true, refusal::bad_directory,
         "%nosuch%"},
        {"a bad label, shown in the local form", {}, docs("/data", ".."), true,
         refusal::bad_label, "/data"},
        {"the label before the directory", {}, docs("/missing", "a/b"), true, refusal::bad_label,
         "/missing"},
        {"a missing directory", {}, docs("/missing"), true, refusal::bad_directory, "/missing"},
        {"a directory rsync cannot be given", {}, docs("data"), true, refusal::bad_directory,
         "data"},
        {"the directory before the host", {}, docs("/missing", "docs", ""), true,
         refusal::bad_directory, "/missing"},
        {"an unfinished restore, shown in rsync's form", {}, docs("/restoring"), true,
         refusal::unfinished_restore, "/restoring/"},
        {"an unfinished restore before the host", {}, docs("/restoring", "docs", ""), true,
         refusal::unfinished_restore, "/restoring/"},
        {"an unfinished restore still claims its folder", {docs("/restoring")}, docs(), true,
         refusal::label_used_twice, "/data/"},
        {"an unfinished restore before an empty source", {}, docs("/restoring"), true,
         refusal::unfinished_restore, "/restoring/"},
        {"an empty source, shown in rsync's form", {}, docs("/empty"), true,
         refusal::source_empty, "/empty/"},
        {"an empty source that may be empty", {}, allowing_empty(docs("/empty")), true, runs,
         "/empty/"},
        {"an empty source before a missing host", {}, docs("/empty", "docs", ""), true,
         refusal::source_empty, "/empty/"},
        {"a missing host, shown in rsync's form", {}, docs("/data", "docs", ""), true,
         refusal::host_missing, "/data/"},
        {"the host before the share", {}, docs("/data", "docs", "", ""), true,
         refusal::host_missing, "/data/"},
        {"a missing share", {}, docs("/data", "docs", "nas", ""), true, refusal::share_missing,
         "/data/"},
        {"a label used twice", {docs()}, docs("/srv/photos"), true, refusal::label_used_twice,
         "/srv/photos/"},
        {"the same folder spelt otherwise", {docs("/data", "DOCS", "NAS", "bk", "/ann")},
         docs("/srv/photos", "docs", "nas", "bk/", "/ann"), true, refusal::label_used_twice,
         "/srv/photos/"},
        {"another label or hostpath is another folder", {docs("/data", "photos"),
         docs("/data", "docs", "nas", "bk", "/bob")}, docs(), true, runs, "/data/"},
        {"a missing directory still claims its folder", {docs("/missing")}, docs(), true,
         refusal::label_used_twice, "/data/"},
        {"a folder name that does not expand claims nothing", {docs("%nosuch%")}, docs(), true,
         runs, "/data/"},
        {"an entry without a host claims nothing", {docs("/data", "docs", "")}, docs(), true,
         runs, "/data/"},
        {"the directory before a label used twice", {docs()}, docs("/missing"), true,
         refusal::bad_directory, "/missing"},
        {"the share before a label used twice", {docs()}, docs("/data", "docs", "nas", ""), true,
         refusal::share_missing, "/data/"},
        {"an exclude file", {}, excluding_from(docs(), "/lists/ex.lst"), true, runs, "/data/"},
        {"an exclude file in the configuration folder", {}, excluding_from(docs(), "ex.lst"), true,
         runs, "/data/"},
        {"a missing exclude file", {}, excluding_from(docs(), "/lists/missing.lst"), true,
         refusal::bad_exclude_file, "/data/"},
        {"an exclude file that is a folder", {}, excluding_from(docs(), "/data"), true,
         refusal::bad_exclude_file, "/data/"},
        {"an exclude file too large", {}, excluding_from(docs(), "/big.lst"), true,
         refusal::bad_exclude_file, "/data/"},
        {"an exclude file whose folder name does not expand", {},
         excluding_from(docs(), "%nosuch%/ex.lst"), true, refusal::bad_exclude_file, "/data/"},
        {"an exclude file rsync cannot be given", {}, excluding_from(docs(), "/lists/e|x.lst"),
         true, refusal::bad_exclude_file, "/data/"},
        {"the share before the exclude file", {},
         excluding_from(docs("/data", "docs", "nas", ""), "/lists/missing.lst"), true,
         refusal::share_missing, "/data/"},
        {"a label used twice before the exclude file", {docs()},
         excluding_from(docs("/srv/photos"), "/lists/missing.lst"), true,
         refusal::label_used_twice, "/srv/photos/"},
        {"the exclude file before the log path", {},
         excluding_from(docs("/data", "a|b"), "/lists/missing.lst"), true,
         refusal::bad_exclude_file, "/data/"},
        {"a log path rsync cannot be given", {}, docs("/data", "a|b"), true,
         refusal::bad_directory, "/data/"},
        {"an argument text too long to hand over", {}, docs("/data", "docs", "nas", "bk",
         long_hostpath), true, refusal::bad_directory, "/data/"},
        {"a label used twice before the log path", {docs("/srv/photos", "a|b")},
         docs("/data", "a|b"), true, refusal::label_used_twice, "/data/"},
        {"days to keep dated copies", {}, keeping("30"), true, runs, "/data/"},
        {"a bad keepdays value", {}, keeping("30 days"), true, refusal::bad_keepdays, "/data/"},
        {"the share before a bad keepdays value", {}, keeping("-1", docs("/data", "docs", "nas", "")),
         true, refusal::share_missing, "/data/"},
        {"a label used twice before a bad keepdays value", {docs()},
         keeping("abc", docs("/srv/photos")), true, refusal::label_used_twice, "/srv/photos/"},
        {"a bad keepdays value before the log path", {}, keeping("1e9", docs("/data", "a|b")),
         true, refusal::bad_keepdays, "/data/"},
    };
    // One machine serves every row; only claims must be new each time.
    const local_side local = test_machine();
    for (const row& r : rows) {
        // Each row starts from no claims, so one row's entries never refuse another's.
        destination_claims claims;
        // The earlier plans are thrown away; planning them only fills claims.
        for (const directory_entry& earlier : r.earlier)
            plan_directory(earlier, claims, local, test_run);
        std::optional<directory_plan> plan = plan_directory(r.entry, claims, local, test_run);
        // An ASSERT here stops the test, since the later checks would read an empty optional.
        ASSERT_EQ(plan.has_value(), r.planned) << r.what;
        if (!plan)
            continue;
        EXPECT_EQ(plan->refused, r.refused) << r.what;
        EXPECT_EQ(plan->shown_path, r.shown_path) << r.what;
    }
}

TEST(DirectoryPlan, JobHoldsTheTextsRsyncIsGiven)
{
    // Both plans of this test share claims; their labels differ, so the second is not refused as a
    // label used twice.
    destination_claims claims;
    directory_entry entry = excluding_from(docs("%documents%/Projects", "projects"), "ex.lst");
    // keep_backups below expects "TRUE" to count as on.
    entry.backup = "TRUE";
    // Split like a command line: the quoted "Cache Folder/" stays one pattern, the quoted empty
    // one is dropped by describe, and "--delete" stays a pattern, not an option.
    entry.exclude = "*.tmp \"Cache Folder/\" \"\" --delete";
    // Leading zeros are read as a whole number: keep_days becomes 30.
    entry.keepdays = "030";
    std::optional<directory_plan> plan = plan_directory(entry, claims, test_machine(), test_run);
    ASSERT_TRUE(plan.has_value());
    EXPECT_FALSE(plan->refused.has_value());
    EXPECT_EQ(plan->local_path, "/home/ann/Documents/Projects");
    // Built from the log folder, the label and the run's start date.
    EXPECT_EQ(plan->log_path, "/home/q/log/projects-2026-03-07.log");
    EXPECT_EQ(plan->job.source, "/home/ann/Documents/Projects/");
    EXPECT_EQ(plan->job.log_file, "/home/q/log/projects-2026-03-07.log");
    EXPECT_TRUE(plan->job.keep_backups);
    EXPECT_EQ(plan->keep_days, 30);
    // login@host::share, then the hostpath, "actual" and the label as the folder the mirror writes
    // to.
    EXPECT_EQ(rsync_destination(plan->job), "ann@nas::bk/ann/actual/projects/");
    // The plan's argument text is exactly what build_rsync_arguments makes of its job, so the two
    // cannot differ.
    EXPECT_EQ(plan->arguments, build_rsync_arguments(plan->job, test_run.start_time));
    // Replaced files go below hostpath/backup/label, into a folder named for the start time down
    // to the second.
    EXPECT_NE(plan->arguments.find("--backup-dir=/ann/backup/projects/2026-03-07_090501/"),
              std::string::npos);
    // Each pattern one argument of its own, the empty one left out, one that reads like an
    // option a pattern still; the file in rsync's form.
    EXPECT_EQ(plan->job.excludes, (std::vector<std::string>{"*.tmp", "Cache Folder/", "--delete"}));
    EXPECT_EQ(plan->exclude_file, "/home/q/config/ann/ex.lst");
    EXPECT_EQ(plan->job.exclude_file, "/home/q/config/ann/ex.lst");
    // The pattern holding a space is quoted whole with its --exclude= prefix, and the exclude
    // file's path is quoted too.
    EXPECT_NE(plan->arguments.find(" --exclude=*.tmp \"--exclude=Cache Folder/\" --exclude=--delete"
                                   " --exclude-from=\"/home/q/config/ann/ex.lst\" "),
              std::string::npos)
        << plan->arguments;

    // A refused entry still says where it would go, for the modes that ask about it.
    std::optional<directory_plan> missing =
        plan_directory(docs("/missing", "gone"), claims, test_machine(), test_run);
    // A refused entry is still planned: describe filled in the job before the refusals were looked
    // at.
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->refused, refusal::bad_directory);
    // rsync's form is kept although the directory does not exist, because the fake rsync_path only
    // checks the text.
    EXPECT_EQ(missing->job.source, "/missing/");
    EXPECT_EQ(rsync_destination(missing->job), "ann@nas::bk/ann/actual/gone/");
}
