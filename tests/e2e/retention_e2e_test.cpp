// Dated copies kept for keepdays days and removed after each good run, through a real
// rsync daemon on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

// The dated folder name of the time that many days and seconds before now (UTC).
std::string stamp_ago(int days, int seconds = 0)
{
    // Whole 24-hour days are subtracted before the seconds, and the result is formatted in UTC, so
    // the name does not depend on the machine's time zone. For example, stamp_ago(0, 3600) is the
    // moment one hour ago.
    const auto then = std::chrono::system_clock::now() - std::chrono::hours(24 * days) -
                      std::chrono::seconds(seconds);
    const time_t t = std::chrono::system_clock::to_time_t(then);
    struct tm utc {};
    gmtime_r(&t, &utc);
    // The stamp has 17 characters (4+1+2+1+2+1+6), so 32 bytes hold it and its terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H%M%S", &utc);
    return text;
}

// Dated copies live under backup/<label> in the daemon's module. The tests' mirror is under
// actual/ in the same module.
std::string backup_folder_of(const backup_fixture& f, const std::string& label)
{
    return f.daemon.module_path + "/backup/" + label;
}

// Puts dated folders (each holding a file and a folder) into the label's backup folder.
void make_dated(const backup_fixture& f, const std::string& label,
                const std::vector<std::string>& names)
{
    // Each folder also gets a nested subfolder with a file, so a removal has to take a whole tree
    // and not just an empty folder.
    for (const std::string& name : names) {
        const std::string folder = backup_folder_of(f, label) + "/" + name;
        fs::create_directories(folder + "/sub");
        write_text_file(folder + "/a.txt", "kept from " + name);
        write_text_file(folder + "/sub/b.txt", "deeper");
    }
}

// The names in the label's backup folder, sorted.
std::vector<std::string> dated_names(const backup_fixture& f, const std::string& label)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(backup_folder_of(f, label), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The argument is taken by value, so a braced list is sorted as a copy for comparison with
// dated_names().
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// keepdays = 30 for docs. Only the two folders dated more than 30 days ago go. Kept are recent
// stamps, names that are not valid stamps, a future stamp, a plain file with a stamp's name, every
// copy of a label with no keepdays, and label docs2, whose name merely starts with "docs".
TEST(Retention, GoodRunRemovesTheDatedCopiesPastTheirDaysAndNothingElse)
{
    backup_fixture f;
    const std::string docs = f.make_source("docs", {{"a.txt", "alpha 2, longer"}});
    const std::string other = f.make_source("other", {{"o.txt", "other"}});
    // The mirror holds an older a.txt, so this run keeps it in a dated folder of its own.
    fs::create_directories(f.daemon.module_path + "/actual/docs");
    write_text_file(f.daemon.module_path + "/actual/docs/a.txt", "alpha 1");

    // this_morning is one hour old, inside the 30 days. fifty_days is only ever used as the name
    // of a file.
    const std::string forty_days = stamp_ago(40), ten_days = stamp_ago(10);
    const std::string this_morning = stamp_ago(0, 3600), fifty_days = stamp_ago(50);
    // "notes", month 13 with time 999999, and a ".old" suffix are not valid stamps. 2999 lies in
    // the future. All of these must survive.
    make_dated(f, "docs", {"2020-01-01_000000", forty_days, ten_days, this_morning, "notes",
                           "2026-13-45_999999", "2026-12-01_000000.old", "2999-01-01_000000"});
    // A file with a stamp's name is no dated folder.
    write_text_file(backup_folder_of(f, "docs") + "/" + fifty_days, "a file");
    // Other labels' dated copies, one of them a label that begins like this one.
    make_dated(f, "other", {"2020-01-01_000000", forty_days});
    make_dated(f, "docs2", {"2020-01-01_000000"});

    // dir1 sets no keepdays, and the test expects all of its dated copies to stay.
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs +
                "\nlabel = docs\nbackup = true\nkeepdays = 30\n" + "[dir1]\npath = " + other +
                "\nlabel = other\nbackup = true\n");
    // What the run will remove, as --list tells it beforehand: the two past their days.
    const auto listed = f.run_mode({"--list"});
    EXPECT_EQ(listed.run.exit_code, 0) << listed.run.error_output;
    std::vector<std::string> marked;
    for (const std::string& line : lines_of(listed.output)) {
        const std::string marker = "  removed by the next good run (keepdays = 30)";
        // A line counts only if it is longer than the marker and ends with it. The prefix that is
        // kept is the indented folder name. The listing is expected to give the newer of the two
        // first.
        if (line.size() > marker.size() && line.compare(line.size() - marker.size(), marker.size(), marker) == 0)
            marked.push_back(line.substr(0, line.size() - marker.size()));
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"  " + forty_days, "  2020-01-01_000000"}))
        << listed.output;

    // Runs with a window on the shared display. final_window waits for the finished picture before
    // any reads.
    started_program program(f.home, {.display = shared_display().name});
    x_probe probe(shared_display().name);
    x_window window;
    const window_image image = final_window(probe, window);
    EXPECT_EQ(box_fill(image, 0), success_fill);
    // The first box reports how many copies were removed. The second box, for "other", removes
    // none and shows plain "Success".
    EXPECT_EQ(read_text_at(image, 13, first_box_y + 10, text_black),
              "Success (2 dated copies removed)");
    EXPECT_EQ(read_text_at(image, 13, first_box_y + box_step + 10, text_black), "Success");
    probe.request_close(window.id);
    const run_result r = program.finish();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    // The summary goes to standard error even on success.
    EXPECT_EQ(r.error_output, "quorvel: 2 succeeded, 0 failed.\n");

    // Besides what was there and is kept, this run's own dated folder holds the replaced file.
    std::vector<std::string> left = dated_names(f, "docs");
    for (const std::string& kept : {ten_days, this_morning, std::string("notes"),
                                    std::string("2026-13-45_999999"),
                                    std::string("2026-12-01_000000.old"),
                                    std::string("2999-01-01_000000"), fifty_days}) {
        auto found = std::find(left.begin(), left.end(), kept);
        ASSERT_NE(found, left.end()) << kept;
        left.erase(found);
    }
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
    // That folder holds the replaced old version of a.txt.
    EXPECT_EQ(read_text_file(backup_folder_of(f, "docs") + "/" + left[0] + "/a.txt"), "alpha 1");
    // A kept folder stays whole, subfolder included.
    EXPECT_EQ(read_text_file(backup_folder_of(f, "docs") + "/" + ten_days + "/sub/b.txt"), "deeper");
    EXPECT_EQ(dated_names(f, "other"), sorted({"2020-01-01_000000", forty_days}));
    // The prefix match on "docs" must not reach docs2.
    EXPECT_EQ(dated_names(f, "docs2"), std::vector<std::string>{"2020-01-01_000000"});

    const std::vector<std::string> log = log_messages(f.home);
    // The log gives the removals oldest first, which is the reverse of the --list order above.
    EXPECT_EQ(messages_matching(log, "Removed dated copy: "),
              (std::vector<std::string>{"Removed dated copy: docs/2020-01-01_000000",
                                        "Removed dated copy: docs/" + forty_days}));
    EXPECT_TRUE(messages_matching(log, "Dated copies not removed").empty());
    // The password went to rsync in the environment alone, for every run of rsync.
    for (const std::string& command : messages_matching(log, "Command: "))
        EXPECT_EQ(command.find("s3cret-Pass"), std::string::npos) << command;
}

// The mirror cannot be made because hostpath /ann has no actual/ folder. keepdays = 1 would mark
// both copies, but a failed backup must start no removal.
TEST(Retention, NothingIsRemovedAfterABackupThatFailed)
{
    backup_fixture f;
    const std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // The hostpath has dated copies but no actual/ folder: the mirror cannot be made.
    fs::create_directories(f.daemon.module_path + "/ann/backup/docs/2020-01-01_000000");
    fs::create_directories(f.daemon.module_path + "/ann/backup/docs/2021-01-01_000000");
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs +
                "\nlabel = docs\nhostpath = /ann\nkeepdays = 1\n");
    const run_result r = f.run_silent();
    // The program still exits 0. The failure shows only in the summary on standard error.
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 0 succeeded, 1 failed."), std::string::npos);
    EXPECT_TRUE(fs::is_directory(f.daemon.module_path + "/ann/backup/docs/2020-01-01_000000"));
    EXPECT_TRUE(fs::is_directory(f.daemon.module_path + "/ann/backup/docs/2021-01-01_000000"));
    const std::vector<std::string> log = log_messages(f.home);
    EXPECT_TRUE(messages_matching(log, "Removed dated copy").empty());
    // Only the backup's own rsync ran.
    EXPECT_EQ(messages_matching(log, "Command: ").size(), 1u);
}

// Both copies are years past any keepdays. Under keepdays 5, the older one goes and the newest
// stays.
TEST(Retention, TheNewestDatedCopyStaysAndADirectoryKeepingForEverKeepsAll)
{
    backup_fixture f;
    const std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    const std::string pics = f.make_source("pics", {{"p.txt", "picture"}});
    const std::string notes = f.make_source("notes", {{"n.txt", "note"}});
    for (const char* label : {"docs", "pics", "notes"})
        make_dated(f, label, {"2020-01-01_000000", "2021-06-01_000000"});
    // The days come from [default] unless a section says otherwise; 0 keeps for ever, as
    // does a directory when no section gives the key.
    f.configure(f.server_defaults() + "keepdays = 5\n" + "[dir0]\npath = " + docs +
                "\nlabel = docs\n" + "[dir1]\npath = " + pics + "\nlabel = pics\nkeepdays = 0\n" +
                "[dir2]\npath = " + notes + "\nlabel = notes\nkeepdays =\n");
    const run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(r.error_output, "quorvel: 3 succeeded, 0 failed.\n");
    // docs inherits keepdays 5 from [default]. 2021-06-01 is far older than 5 days, yet it stays
    // because it is the newest.
    EXPECT_EQ(dated_names(f, "docs"), std::vector<std::string>{"2021-06-01_000000"});
    // keepdays = 0 keeps every copy.
    EXPECT_EQ(dated_names(f, "pics"), sorted({"2020-01-01_000000", "2021-06-01_000000"}));
    // An empty key takes the [default] value, as every key does.
    EXPECT_EQ(dated_names(f, "notes"), std::vector<std::string>{"2021-06-01_000000"});
    // Only docs and notes log removals, and each logs only its older copy.
    EXPECT_EQ(messages_matching(log_messages(f.home), "Removed dated copy: "),
              (std::vector<std::string>{"Removed dated copy: docs/2020-01-01_000000",
                                        "Removed dated copy: notes/2020-01-01_000000"}));
}

TEST(Retention, ARemovalTheServerRefusesIsLoggedAndWarnedWhileTheBoxStaysGreen)
{
    // The daemon refuses every transfer into a backup/ folder; the backup itself and the
    // listing from the module's top go through.
    temp_dir scripts;
    // The daemon runs this script before each transfer. A nonzero exit refuses the transfer, so
    // any request whose path contains /backup/ fails.
    const std::string refuse = scripts.path + "/refuse-backup-folders";
    write_text_file(refuse, "#!/bin/sh\ncase \"$RSYNC_REQUEST\" in\n  */backup/*) exit 1 ;;\nesac\n"
                            "exit 0\n");
    // The daemon must be able to run the script.
    chmod(refuse.c_str(), 0755);
    // module_lines goes into the module's own section of rsyncd.conf.
    backup_fixture f({.module_lines = "  pre-xfer exec = " + refuse + "\n"});
    const std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    make_dated(f, "docs", {"2020-01-01_000000", "2021-01-01_000000"});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nkeepdays = 3\n");

    started_program program(f.home, {.display = shared_display().name});
    x_probe probe(shared_display().name);
    x_window window;
    const window_image image = final_window(probe, window);
    // The refused removal does not turn the box red, and its text carries no removal count.
    EXPECT_EQ(box_fill(image, 0), success_fill);
    EXPECT_EQ(read_text_at(image, 13, first_box_y + 10, text_black), "Success");
    probe.request_close(window.id);
    const run_result r = program.finish();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    // The mirror was written, so only the backup/ transfers were refused.
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(dated_names(f, "docs"), sorted({"2020-01-01_000000", "2021-01-01_000000"}));
    // rsync's reason text, double spaces included, is passed through into both the warning and the
    // log.
    const std::string reason = "Requested  action  not supported (4)";
    // rsync's own words come first on standard error, then the warning and the summary.
    EXPECT_TRUE(r.error_output.ends_with("quorvel: warning: dir0 \"docs\" " + docs +
                                         ": dated copies not removed: " + reason + "\n"
                                         "quorvel: 1 succeeded, 0 failed.\n"))
        << r.error_output;
    const std::vector<std::string> log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Dated copies not removed: "),
              std::vector<std::string>{"Dated copies not removed: docs: " + reason});
    EXPECT_TRUE(messages_matching(log, "Removed dated copy").empty());
    // A single "Errorcode: 0": the refused removal does not change the directory's result.
    EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>{"Errorcode: 0"});
}

TEST(Retention, BadKeepdaysValuesRefuseTheDirectoryAndRemoveNothing)
{
    backup_fixture f;
    // Six malformed values, one per section d0 to d5. Each must be refused before anything is
    // transferred.
    const std::vector<std::string> values = {"-1", "abc", "1e9", "30 days", "3 0", "36501"};
    std::string config = f.server_defaults();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string label = "d" + std::to_string(i);
        const std::string source = f.make_source(label, {{"a.txt", "alpha"}});
        make_dated(f, label, {"2020-01-01_000000", "2021-01-01_000000"});
        config += "[dir" + std::to_string(i) + "]\npath = " + source + "\nlabel = " + label +
                  "\nkeepdays = " + values[i] + "\n";
    }
    f.configure(config);
    const run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    std::string expected = "quorvel: 0 succeeded, 6 failed.\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string label = "d" + std::to_string(i);
        // After the summary, one line per directory in section order. Each gives the section, the
        // label and the source path.
        expected += "quorvel: dir" + std::to_string(i) + " \"" + label + "\" " + f.data + "/" +
                    label + ": Bad keepdays value (509)\n";
        EXPECT_EQ(dated_names(f, label), sorted({"2020-01-01_000000", "2021-01-01_000000"}));
        // A refused directory gets no mirror either.
        EXPECT_FALSE(path_exists(f.daemon.module_path + "/actual/" + label));
    }
    EXPECT_EQ(r.error_output, expected);
    const std::vector<std::string> log = log_messages(f.home);
    // No command is logged, so rsync never ran for any of the six.
    EXPECT_TRUE(messages_matching(log, "Command: ").empty());
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              std::vector<std::string>(values.size(), "Errorcode: 509"));
}

TEST(Retention, AHostpathWithWildcardsRemovesItsOwnDatedCopies)
{
    backup_fixture f;
    const std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // The daemon reads [1] in a path it is given as a pattern; escaped, it names the folder
    // "h[1]" itself.
    const std::string hostpath = f.daemon.module_path + "/h[1]";
    // actual/ exists, so the backup can succeed and removal may follow.
    fs::create_directories(hostpath + "/actual");
    for (const char* stamp : {"2020-01-01_000000", "2021-01-01_000000"})
        fs::create_directories(hostpath + "/backup/docs/" + stamp + "/sub");
    // keepdays = 1 puts both copies past their days. Only 2020 goes, because 2021 is the newest.
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs +
                "\nlabel = docs\nhostpath = /h[1]\nkeepdays = 1\n");
    const run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(r.error_output, "quorvel: 1 succeeded, 0 failed.\n");
    EXPECT_EQ(read_text_file(hostpath + "/actual/docs/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(hostpath + "/backup/docs/2020-01-01_000000"));
    EXPECT_TRUE(fs::exists(hostpath + "/backup/docs/2021-01-01_000000/sub"));
    // The full tree of the module shows the removal and the mirror both landed inside h[1] and
    // nowhere else. The top-level actual folder is the only other entry.
    EXPECT_EQ(entries_below(f.daemon.module_path),
              (std::vector<std::string>{"actual", "h[1]", "h[1]/actual", "h[1]/actual/docs",
                                        "h[1]/actual/docs/a.txt", "h[1]/backup",
                                        "h[1]/backup/docs", "h[1]/backup/docs/2021-01-01_000000",
                                        "h[1]/backup/docs/2021-01-01_000000/sub"}));
}
