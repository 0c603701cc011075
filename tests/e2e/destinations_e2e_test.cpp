// Where each directory's copy lands on a real rsync daemon: labels that would write
// outside their own folder, two directories naming one folder, the dated backup folder
// of a hostpath written without its leading slash, paths used as written, and a server
// that never answers. Nothing already on the server may be lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

// What the log says rsync was started for: one "Command: rsync; ..." line per run.
std::vector<std::string> rsync_commands(const std::string& home)
{
    return messages_matching(log_messages(home), "Command: rsync; ");
}

// A server copy that every test expects to find whole afterwards: another directory's
// mirror, its kept backups and a file at the top of the module.
void put_other_copies(const std::string& module)
{
    fs::create_directories(module + "/actual/other");
    write_text_file(module + "/actual/other/kept.txt", "another directory's copy");
    fs::create_directories(module + "/backup/other/2000-01-01_000000");
    write_text_file(module + "/backup/other/2000-01-01_000000/old.txt", "kept backup");
    write_text_file(module + "/top.txt", "module top");
}

void expect_other_copies_whole(const std::string& module)
{
    EXPECT_EQ(read_text_file(module + "/actual/other/kept.txt"), "another directory's copy");
    EXPECT_EQ(read_text_file(module + "/backup/other/2000-01-01_000000/old.txt"), "kept backup");
    EXPECT_EQ(read_text_file(module + "/top.txt"), "module top");
}

struct box_outcome {
    pixel fill;
    std::string text;
};

// Waits for the final prompt, expects the boxes from the first down to show the outcomes
// and the summary below them, closes the window and returns how the run ended.
run_result expect_outcomes_and_close(started_program& program, const std::vector<box_outcome>& boxes,
                                     const std::string& summary)
{
    x_probe probe(shared_display().name);
    x_window window;
    window_image image = final_window(probe, window);
    int box = 0;
    for (auto& expected : boxes) {
        EXPECT_EQ(box_fill(image, box), expected.fill) << "box " << box;
        EXPECT_EQ(read_text_at(image, 13, first_box_y + box * box_step + 10, text_black), expected.text)
            << "box " << box;
        ++box;
    }
    EXPECT_EQ(read_text(image, first_box_y + box * box_step + 15, text_black), summary);
    probe.request_close(window.id);
    return program.finish();
}

const box_outcome success{success_fill, "Success"};
const box_outcome bad_label{error_fill, "Bad label"};
const box_outcome used_twice{error_fill, "Label used twice"};
const box_outcome bad_directory{error_fill, "Bad directory"};

}  // namespace

TEST(Destinations, LabelsThatWouldWriteOutsideTheirOwnFolderStartNoRsync)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    put_other_copies(module);
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    const std::string refused[] = {".", "..", "a/b", "a\\b", "ctl\x01x", std::string(255, 'x')};
    std::string config = f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = true\n";
    int index = 1;
    for (auto& label : refused)
        config += "[dir" + std::to_string(index++) + "]\npath = " + docs + "\nlabel = " + label +
                  "\nbackup = true\n";
    config += "[dir" + std::to_string(index) + "]\npath = " + docs + "\nlabel = " +
              std::string(254, 'y') + "\n";
    f.configure(config);

    started_program program(f.home, {.display = shared_display().name});
    std::vector<box_outcome> boxes = {success};
    boxes.insert(boxes.end(), std::size(refused), bad_label);
    boxes.push_back(success);
    run_result r = expect_outcomes_and_close(program, boxes, "Finished. 2 succeeded, 6 failed.");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    expect_other_copies_whole(module);
    EXPECT_EQ(read_text_file(module + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(read_text_file(module + "/actual/" + std::string(254, 'y') + "/a.txt"), "alpha");
    EXPECT_FALSE(path_exists(module + "/actual/a.txt"));
    EXPECT_FALSE(path_exists(module + "/a.txt"));
    EXPECT_FALSE(path_exists(module + "/actual/a"));
    EXPECT_FALSE(path_exists(module + "/actual/a\\b"));
    EXPECT_FALSE(path_exists(f.root.path + "/server/a.txt"));
    EXPECT_EQ(rsync_commands(f.home).size(), 2u);
    EXPECT_EQ(messages_matching(log_messages(f.home), "Trying directory: ").size(), 8u);
    // No rsync log was written outside the log directory either.
    EXPECT_FALSE(path_exists(f.home + "/a"));
    EXPECT_FALSE(path_exists(f.home + "/log/a"));
}

TEST(Destinations, SecondDirectoryNamingTheSameFolderIsRefused)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    put_other_copies(module);
    fs::create_directories(module + "/other/actual");
    std::string first = f.make_source("first", {{"a.txt", "first's file"}});
    std::string second = f.make_source("second", {{"b.txt", "second's file"}});
    std::string server = "host = " + f.daemon.address + "\n";
    f.configure("[default]\nlogin = backup\npassword = s3cret-Pass\nshare = backup\n" + server +
                "[dir0]\npath = " + first + "\nlabel = stuff\nbackup = true\n"
                // The same folder: the label in other letter case, the share written with
                // its slash, the same section again.
                "[dir1]\npath = " + second + "\nlabel = STUFF\n"
                "[dir2]\npath = " + second + "\nlabel = Stuff\nshare = backup/\n"
                "[dir3]\npath = " + second + "\nlabel = stuff\nhost = " + f.daemon.address + "\n"
                // Another folder of the same module: it runs.
                "[dir4]\npath = " + second + "\nlabel = stuff\nhostpath = /other\n"
                // The first to name a folder keeps it even when it cannot run today.
                "[dir5]\npath = " + f.data + "/missing\nlabel = claimed\n"
                "[dir6]\npath = " + second + "\nlabel = claimed\n");

    started_program program(f.home, {.display = shared_display().name});
    run_result r = expect_outcomes_and_close(
        program, {success, used_twice, used_twice, used_twice, success, bad_directory, used_twice},
        "Finished. 2 succeeded, 5 failed.");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    expect_other_copies_whole(module);
    EXPECT_EQ(entries_below(module + "/actual/stuff"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(read_text_file(module + "/actual/stuff/a.txt"), "first's file");
    EXPECT_EQ(entries_below(module + "/other/actual/stuff"), std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(path_exists(module + "/actual/claimed"));
    EXPECT_FALSE(path_exists(module + "/backup/stuff"));
    EXPECT_EQ(rsync_commands(f.home).size(), 2u);
    EXPECT_EQ(messages_matching(log_messages(f.home), "Trying directory: ").size(), 7u);
}

TEST(Destinations, KeptFilesGoToTheBackupFolderWhenHostpathHasNoLeadingSlash)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    fs::create_directories(module + "/ann/actual");
    std::string docs = f.make_source("docs", {{"a.txt", "alpha 1"}});
    f.configure("[default]\nhost = " + f.daemon.address + "\nshare = backup/\nhostpath = ann\n"
                "login = backup\npassword = s3cret-Pass\n"
                "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = true\n");

    for (const char* version : {"alpha 2, longer", "alpha 3, longer still"}) {
        run_result r = f.run_silent();
        ASSERT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: ").back(), "Errorcode: 0");
        // Sizes change too, so rsync's size-and-time check sees the change within one second.
        write_text_file(docs + "/a.txt", version);
        // The next run starts in a later second, so its backup stamp is a new one.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    run_result last = f.run_silent();
    ASSERT_EQ(last.exit_code, 0) << last.error_output;

    EXPECT_EQ(entries_below(module + "/ann/actual"), (std::vector<std::string>{"docs", "docs/a.txt"}));
    EXPECT_EQ(read_text_file(module + "/ann/actual/docs/a.txt"), "alpha 3, longer still");
    std::vector<std::string> kept = entries_below(module + "/ann/backup/docs");
    ASSERT_EQ(kept.size(), 4u) << ::testing::PrintToString(kept);  // two stamps, a.txt in each
    EXPECT_EQ(read_text_file(module + "/ann/backup/docs/" + kept[1]), "alpha 1");
    EXPECT_EQ(read_text_file(module + "/ann/backup/docs/" + kept[3]), "alpha 2, longer");
    EXPECT_NE(rsync_commands(f.home).back().find(" --backup-dir=/ann/backup/docs/"), std::string::npos);
}

TEST(Destinations, PathsWithApostrophesAndUnclosedPercentSignsAreUsedAsWritten)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    std::string bobs = f.make_source("Bob's files", {{"a.txt", "Bob's own"}});
    f.make_source("Bobs files", {{"a.txt", "the sibling without the apostrophe"}});
    std::string done = f.make_source("100% done", {{"d.txt", "done"}});
    std::string stuff = f.make_source("src/%20stuff", {{"c.txt", "stuff"}});
    write_text_file(f.data + "/src/top.txt", "beside the folder");
    f.configure(f.server_defaults() +
                "[dir0]\npath = " + bobs + "\nlabel = bob\n"
                "[dir1]\npath = " + done + "\nlabel = done\n"
                "[dir2]\npath = " + stuff + "\nlabel = stuff\n");
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_EQ(messages_matching(log_messages(f.home), "Trying directory: "),
              (std::vector<std::string>{"Trying directory: " + bobs, "Trying directory: " + done,
                                        "Trying directory: " + stuff}));
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>(3, "Errorcode: 0"));
    EXPECT_EQ(entries_below(module + "/actual/bob"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(read_text_file(module + "/actual/bob/a.txt"), "Bob's own");
    EXPECT_EQ(entries_below(module + "/actual/done"), std::vector<std::string>{"d.txt"});
    EXPECT_EQ(entries_below(module + "/actual/stuff"), std::vector<std::string>{"c.txt"});
}

TEST(Destinations, ServerThatNeverAnswersEndsItsDirectoryAndTheRunGoesOn)
{
    backup_fixture f;
    silent_listener never_answers;
    silent_listener never_connects(false);
    // The real limits are one and ten minutes; the wrapper shortens both so that the test
    // runs in test time, and runs the real rsync.
    constexpr int test_limit_seconds = 2;
    const std::string limit = std::to_string(test_limit_seconds);
    fs::remove(f.home + "/bin/rsync");
    write_script(f.home + "/bin/rsync",
                 "#!/bin/bash\n"
                 "args=()\n"
                 "for a in \"$@\"; do\n"
                 "  case $a in\n"
                 "    --timeout=600) a=--timeout=" + limit + " ;;\n"
                 "    --contimeout=60) a=--contimeout=" + limit + " ;;\n"
                 "  esac\n"
                 "  args+=(\"$a\")\n"
                 "done\n"
                 "exec /usr/bin/rsync \"${args[@]}\"\n");
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    f.configure(f.server_defaults() +
                "[dir0]\npath = " + docs + "\nlabel = silent\nhost = " + never_answers.address + "\n"
                "[dir1]\npath = " + docs + "\nlabel = unreachable\nhost = " + never_connects.address + "\n"
                "[dir2]\npath = " + docs + "\nlabel = docs\n");

    auto started = std::chrono::steady_clock::now();
    run_result r = f.run_silent();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("run with two servers that never answer (limits shortened to %d s): %.1f s\n",
                test_limit_seconds, seconds);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 30", "Errorcode: 35", "Errorcode: 0"}));
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    std::vector<std::string> commands = rsync_commands(f.home);
    ASSERT_EQ(commands.size(), 3u);
    for (auto& command : commands)
        EXPECT_NE(command.find(" --contimeout=60 --timeout=600 "), std::string::npos) << command;
}
