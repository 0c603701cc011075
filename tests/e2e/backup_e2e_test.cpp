// Whole backup runs of the real program against a real rsync daemon on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

// Two runs over the same sources: the first fills the mirror, and the second, after edits and
// deletions, shows which entry keeps its replaced and deleted files under a stamped folder.
TEST(Backup, DirectoriesArriveAndReplacedFilesKeepTheirOldVersions)
{
    backup_fixture f;
    // make_source makes the parent folders of nested names such as sub/b.txt; gone.txt exists only
    // to be deleted before the second run.
    std::string docs = f.make_source("docs", {{"a.txt", "alpha 1"}, {"sub/b.txt", "beta 1"},
                                              {"gone.txt", "to be deleted"}});
    std::string pics = f.make_source("pics", {{"p.txt", "picture 1"}, {"old.txt", "old"}});
    // dir0 keeps backups, dir2 does not; dir1 is a gap.
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = TrUe\n" +
                "[dir2]\npath = " + pics + "\nlabel = pics\nbackup = no\n");

    run_result first = f.run_silent();
    ASSERT_EQ(first.exit_code, 0) << first.error_output;
    // Each label becomes a folder below actual in the daemon's module.
    std::string actual = f.daemon.module_path + "/actual";
    EXPECT_EQ(read_text_file(actual + "/docs/a.txt"), "alpha 1");
    EXPECT_EQ(read_text_file(actual + "/docs/sub/b.txt"), "beta 1");
    EXPECT_EQ(read_text_file(actual + "/pics/p.txt"), "picture 1");

    // The day's rsync log carries the run's start date.
    std::vector<std::string> logs = entries_below(f.home + "/log");
    // The pattern must match the whole name, so each dated log must sit directly in log/ and be
    // named after a label; the count of 2 is one per directory entry.
    std::regex dated(R"((docs|pics)-\d{4}-\d{2}-\d{2}\.log)");
    int dated_logs = 0;
    for (auto& name : logs)
        dated_logs += std::regex_match(name, dated);
    EXPECT_EQ(dated_logs, 2) << ::testing::PrintToString(logs);

    // Sizes change too, so rsync's size-and-time check sees the change within one second.
    write_text_file(docs + "/a.txt", "alpha 2, longer");
    // Deleting at the source shows whether the mirror drops files that vanished there.
    fs::remove(docs + "/gone.txt");
    write_text_file(pics + "/p.txt", "picture 2, longer");
    fs::remove(pics + "/old.txt");
    run_result second = f.run_silent();
    ASSERT_EQ(second.exit_code, 0) << second.error_output;

    EXPECT_EQ(read_text_file(actual + "/docs/a.txt"), "alpha 2, longer");
    EXPECT_FALSE(path_exists(actual + "/docs/gone.txt"));
    EXPECT_FALSE(path_exists(actual + "/pics/old.txt"));
    // The listing is sorted and recursive, so the bare stamp folder comes before its own
    // "stamp/a.txt" entries, and front() is the folder as long as only one stamped folder exists.
    std::vector<std::string> stamps = entries_below(f.daemon.module_path + "/backup/docs");
    ASSERT_FALSE(stamps.empty());
    std::string stamp = stamps.front();
    // A date, an underscore and six digits, matched against the whole name.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2}_\d{6})"))) << stamp;
    std::string kept = f.daemon.module_path + "/backup/docs/" + stamp;
    // The stamped folder holds the first run's versions: the replaced a.txt and the deleted
    // gone.txt.
    EXPECT_EQ(read_text_file(kept + "/a.txt"), "alpha 1");
    EXPECT_EQ(read_text_file(kept + "/gone.txt"), "to be deleted");
    // pics has backup = no, so its replaced and deleted files leave nothing behind on the server.
    EXPECT_FALSE(path_exists(f.daemon.module_path + "/backup/pics"));

    // The daemon password is in no file the program writes.
    for (auto& name : entries_below(f.home + "/log")) {
        // entries_below lists folders too, and only regular files can be read as text.
        if (fs::is_regular_file(f.home + "/log/" + name)) {
            EXPECT_EQ(read_text_file(f.home + "/log/" + name).find("s3cret-Pass"), std::string::npos)
                << name;
        }
    }
    // Only the first run's error output is searched.
    EXPECT_EQ(first.error_output.find("s3cret-Pass"), std::string::npos);

    auto log = log_messages(f.home);
    std::vector<std::string> order;
    // Keeping just the text before the first colon reduces each matching message to its kind, so
    // only the sequence of kinds is compared.
    for (auto& line : log)
        if (line.rfind("Trying directory: ", 0) == 0 || line.rfind("Command: ", 0) == 0 ||
            line.rfind("Errorcode: ", 0) == 0)
            order.push_back(line.substr(0, line.find(':')));
    std::vector<std::string> expected_order;
    // Two runs times two entries, each logging trying, command and outcome in that order; the gap
    // at dir1 adds nothing, and dir2 is still read after it.
    for (int run = 0; run < 2; ++run)
        for (int dir = 0; dir < 2; ++dir)
            expected_order.insert(expected_order.end(), {"Trying directory", "Command", "Errorcode"});
    EXPECT_EQ(order, expected_order);
    // Four outcomes, each rsync's exit code 0.
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              std::vector<std::string>(4, "Errorcode: 0"));
    // Starts-with test: the first command is rsync with the archive, verbose, compress,
    // itemize-changes and one-file-system switches.
    EXPECT_EQ(messages_matching(log, "Command: ").front().rfind("Command: rsync; Vars: -avzix ", 0), 0u);
}

TEST(Backup, DefaultsFillMissingSettingsIncludingTheBuiltInPassword)
{
    // The daemon accepts only this user and password, while the configuration below names no
    // password, so the transfer succeeds only if the password the program falls back on is this
    // one.
    backup_fixture f({.user = "backup", .password = "blankBLANKblankBLANKblankBLANKblankBLANK"});
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // No password anywhere; names in other letter case; dir5 alone, no dir0 to dir4.
    f.configure("[DEFAULT]\nHost = " + f.daemon.address + "\nshare = backup\nLOGIN = backup\n"
                "[DIR5]\nPath = " + docs + "\nLabel = docs\nhostpath =\n");
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    // Exactly one outcome: dir5 is read although no lower entry exists.
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>{"Errorcode: 0"});
}

TEST(Backup, LabelWithBlanksArrivesUnderItsFullName)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // The blank stays inside the label, so the mirror folder on the server is "my docs".
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = my docs\nbackup = true\n");
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/my docs/a.txt"), "alpha");
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>{"Errorcode: 0"});
    // Nothing went astray into a local folder named after part of the label.
    EXPECT_FALSE(path_exists(f.home + "/bin/docs"));
}

// Nine entries in one run, all but one failing, each in its own way; the run still ends with 0.
TEST(Backup, EachFaultIsReportedAndTheRunGoesOn)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // Nothing listens at this address, so rsync's connection fails with its socket error code 10.
    std::string silent_host = unused_loopback_address();
    // [default] names no share, so dir1 has none; every other entry names its own.
    std::string server = "\nhost = " + f.daemon.address + "\nshare = backup\n";
    f.configure("[default]\nlogin = backup\npassword = s3cret-Pass\n"
                "[dir0]\npath = " + docs + "\nlabel = nohost\nshare = backup\n"
                "[dir1]\npath = " + docs + "\nlabel = noshare\nhost = " + f.daemon.address + "\n"
                "[dir2]\npath = " + f.data + "/missing\nlabel = missing" + server +
                "[dir3]\npath = %nosuchfolder%/x\nlabel = unknown" + server +
                "[dir4]\npath = " + docs + "\nlabel = wrongpw\npassword = wrong" + server +
                "[dir5]\npath = " + docs + "\nlabel = nodaemon\nshare = backup\nhost = " + silent_host + "\n"
                "[dir6]\npath = " + docs + "\nlabel = deep\nhostpath = /no/parent" + server +
                "[dir7]\npath = " + docs + "\nlabel = good" + server +
                "[dir8]\npath = relative/dir\nlabel = relative" + server);
    // The folder exists below home, so dir8's 500 can't come from that folder being absent; the
    // relative path itself is refused as a bad directory.
    fs::create_directories(f.home + "/relative/dir");
    run_result r = f.run_silent();
    // Faults of single entries don't change the exit code.
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    // Outcome codes in entry order: 501 no host, 502 no share, 500 for the missing, unknown-name
    // and relative paths, rsync's own 5 for the refused password, 10 for the silent address, 11
    // for the hostpath without a parent, and 0 for good.
    auto log = log_messages(f.home);
    std::vector<std::string> tried = messages_matching(log, "Trying directory: ");
    EXPECT_EQ(tried.size(), 9u);  // the unknown folder name too: a bad directory
    // The folder name is logged as written, not expanded.
    EXPECT_EQ(tried[3], "Trying directory: %nosuchfolder%/x");
    // Every directory tried has its outcome logged, also those that never ran rsync.
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 501", "Errorcode: 502", "Errorcode: 500",
                                        "Errorcode: 500", "Errorcode: 5", "Errorcode: 10",
                                        "Errorcode: 11", "Errorcode: 0", "Errorcode: 500"}));
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/good/a.txt"), "alpha");
    // Nothing was copied into the relative folder either.
    EXPECT_FALSE(path_exists(f.home + "/relative/dir/a.txt"));
}

namespace {

// True when any pixel in rows y0 to y1 - 1, across the full width, has red below 100; only the red
// channel counts, so the white background and the box fills and frames (red 128 or more) never
// count, while black text does.
bool has_dark_pixels(const window_image& image, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).red < 100)
                return true;
    return false;
}

}  // namespace

TEST(Backup, BoxesShowEachOutcomeAndTheSummaryCountsThem)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string server = "\nhost = " + f.daemon.address + "\nshare = backup\n";
    f.configure("[default]\nlogin = backup\npassword = s3cret-Pass\n"
                "[dir0]\npath = " + docs + "\nlabel = nohost\nshare = backup\n"
                "[dir1]\npath = " + docs + "\nlabel = good" + server +
                "[dir2]\npath = " + f.data + "/missing\nlabel = missing" + server +
                "[dir3]\npath = " + docs + "\nlabel = wrongpw\npassword = wrong" + server);
    int stderr_fd = -1;
    // Started with a display and without --silent, so the window stays open until closed; its
    // standard error is kept through stderr_fd for wait_quorvel.
    int pid = start_quorvel(f.home, {.display = shared_display().name}, &stderr_fd);
    x_probe probe(shared_display().name);
    std::optional<x_window> window;
    // Polled until the window exists, all four outcomes are logged and rows 430 to 437 hold dark
    // pixels, the rows where the final prompt is drawn.
    bool drawn = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && messages_matching(log_messages(f.home), "Errorcode: ").size() == 4 &&
               has_dark_pixels(probe.capture(window->id), 430, 438);
    });
    ASSERT_TRUE(drawn);
    // A fresh capture after the wait, so every check below reads the same image.
    window_image image = probe.capture(window->id);
    struct {
        std::string label;
        pixel fill, frame;
        std::string outcome;
    } boxes[] = {{"nohost", error_fill, error_frame, "Host entry is missing from config file!"},
                 {"good", success_fill, success_frame, "Success"},
                 {"missing", error_fill, error_frame, "Bad directory"},
                 // After the code's words, rsync's own.
                 {"wrongpw", error_fill, error_frame,
                  "Error starting client-server protocol: auth failed on module backup"}};
    // Box tops start at 120 and step by 25: 120, 145, 170 and 195.
    int y = first_box_y;
    for (auto& box : boxes) {
        SCOPED_TRACE(box.label);
        // The fill is sampled just inside the right end 15 pixels down, and the frame at both
        // sides 8 pixels below the box top.
        EXPECT_EQ(image.at(588, y + 15), box.fill);
        EXPECT_EQ(image.at(10, y + 8), box.frame);
        EXPECT_EQ(image.at(590, y + 8), box.frame);
        // The label is on the box's first text line and the outcome ten pixels lower, both read
        // from x = 13.
        EXPECT_EQ(read_text_at(image, 13, y, text_black), "Entry " + box.label);
        EXPECT_EQ(read_text_at(image, 13, y + 10, text_black), box.outcome);
        y += box_step;
    }
    // The summary sits 15 pixels below the last box's line.
    EXPECT_EQ(read_text(image, y + 15, text_black), "Finished. 1 succeeded, 3 failed.");
    // Nothing dark between the summary and the prompt rows.
    EXPECT_FALSE(has_dark_pixels(image, y + 25, 420));

    probe.request_close(window->id);
    // Waits up to 30 for the program to exit after the close request.
    run_result r = wait_quorvel(pid, stderr_fd, 30);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
}
