// Faults during a real backup run: the server going away or refusing writes, source
// files that vanish or change while rsync reads them, the application log and the
// configuration file disturbed during the run, and more directories than the window
// holds. Each run must go on or end as it should, and nothing already on the server may
// be lost.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

const pixel black{0, 0, 0};
const pixel white{255, 255, 255};

// Large enough that rsync is still sending it when the test acts, on any machine.
constexpr std::uintmax_t big_file_size = 192u << 20;

// Polls every millisecond until the condition holds; false after the time-out.
bool poll_until(const std::function<bool()>& condition, int timeout_seconds = 60)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Stops the daemon as a server shutting down does: the processes serving connections
// get SIGTERM, then the daemon itself.
void stop_server(rsync_daemon& daemon)
{
    for (auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        int parent = 0;
        // The name field is in parentheses and holds no blank for rsync.
        if (stat >> pid >> name >> state >> parent && parent == daemon.pid)
            kill(std::stoi(pid), SIGTERM);
    }
    daemon.stop();
}

}  // namespace

TEST(Faults, ServerStoppingOrRefusingWritesFailsOnlyItsOwnDirectory)
{
    backup_fixture f;
    std::string big = f.make_source("big", {});
    write_random_file(big + "/big.bin", big_file_size);
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    const std::string old_version = "the server's earlier copy of big.bin";
    fs::create_directories(f.daemon.module_path + "/actual/big");
    write_text_file(f.daemon.module_path + "/actual/big/big.bin", old_version);

    rsync_daemon read_only(f.root.path + "/read-only-server", {.read_only = true});
    fs::create_directories(read_only.module_path + "/actual/docs");
    write_text_file(read_only.module_path + "/actual/docs/kept.txt", "kept");
    rsync_daemon spare(f.root.path + "/spare-server");
    fs::create_directories(spare.module_path + "/actual");

    f.configure("[default]\nshare = backup\nlogin = backup\npassword = s3cret-Pass\n"
                "[dir0]\npath = " + big + "\nlabel = big\nhost = " + f.daemon.address + "\n"
                "[dir1]\npath = " + docs + "\nlabel = docs\nhost = " + read_only.address + "\n"
                "[dir2]\npath = " + docs + "\nlabel = docs\nhost = " + spare.address + "\n");
    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name});

    ASSERT_TRUE(poll_until([&] { return transfer_under_way(f.daemon.module_path + "/actual/big", "big.bin"); }));
    stop_server(f.daemon);

    run_result r = expect_boxes_and_close(probe, program, {error_fill, error_fill, success_fill});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    std::vector<std::string> codes = messages_matching(log_messages(f.home), "Errorcode: ");
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_NE(codes[0], "Errorcode: 0");
    EXPECT_NE(codes[1], "Errorcode: 0");
    EXPECT_EQ(codes[2], "Errorcode: 0");
    // The interrupted transfer left the earlier copy whole, not a truncated new one.
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/big/big.bin"), old_version);
    EXPECT_EQ(read_text_file(read_only.module_path + "/actual/docs/kept.txt"), "kept");
    EXPECT_FALSE(path_exists(read_only.module_path + "/actual/docs/a.txt"));
    EXPECT_EQ(read_text_file(spare.module_path + "/actual/docs/a.txt"), "alpha");
}

TEST(Faults, SourceFilesVanishingOrChangingDuringTheTransferGiveYellowBoxes)
{
    backup_fixture f;
    std::string vanishing = f.make_source("vanishing", {{"z.txt", "z, new"}});
    write_random_file(vanishing + "/big.bin", big_file_size);
    std::string changing = f.make_source("changing", {});
    write_random_file(changing + "/big.bin", big_file_size);
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    fs::create_directories(f.daemon.module_path + "/actual/vanishing");
    write_text_file(f.daemon.module_path + "/actual/vanishing/z.txt", "z, the earlier copy");
    fs::create_directories(f.daemon.module_path + "/actual/changing");
    write_text_file(f.daemon.module_path + "/actual/changing/big.bin", "the earlier big.bin");
    f.configure(f.server_defaults() +
                "[dir0]\npath = " + vanishing + "\nlabel = vanishing\n"
                "[dir1]\npath = " + changing + "\nlabel = changing\nbackup = true\n"
                "[dir2]\npath = " + docs + "\nlabel = docs\n");

    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name});
    // rsync sends files in name order: while big.bin travels, z.txt is still to come
    // (it vanishes), and the rest of big.bin is still to be read (it shrinks).
    bool vanished = poll_until([&] { return transfer_under_way(f.daemon.module_path + "/actual/vanishing", "big.bin"); });
    if (vanished)
        fs::remove(vanishing + "/z.txt");
    bool changed = vanished && poll_until([&] {
        return transfer_under_way(f.daemon.module_path + "/actual/changing", "big.bin");
    });
    if (changed)
        fs::resize_file(changing + "/big.bin", 1 << 20);
    ASSERT_TRUE(vanished && changed);

    run_result r = expect_boxes_and_close(probe, program, {warning_fill, warning_fill, success_fill});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 24", "Errorcode: 23", "Errorcode: 0"}));
    std::string server = f.daemon.module_path;
    EXPECT_EQ(fs::file_size(server + "/actual/vanishing/big.bin"), big_file_size);
    EXPECT_EQ(read_text_file(server + "/actual/vanishing/z.txt"), "z, the earlier copy");
    // The earlier big.bin is either still in place or kept in the dated backup directory;
    // what stands in its place is the file as it is now, never a cut copy of the larger one.
    std::string now = read_text_file(server + "/actual/changing/big.bin");
    EXPECT_TRUE(now == "the earlier big.bin" || now == read_text_file(changing + "/big.bin"))
        << "size " << now.size();
    if (now != "the earlier big.bin") {
        std::vector<std::string> stamps = entries_below(server + "/backup/changing");
        ASSERT_EQ(stamps.size(), 2u);  // the stamp directory and big.bin in it
        EXPECT_EQ(read_text_file(server + "/backup/changing/" + stamps[1]), "the earlier big.bin");
    }
    EXPECT_EQ(read_text_file(server + "/actual/docs/a.txt"), "alpha");
}

// The application log is disturbed by a pre-run command; the run must go on without it,
// and only the next run's start-up looks at the log again.
TEST(Faults, LogFileGoneOrUnwritableDuringTheRunDiscardsLinesAndTheRunGoesOn)
{
    struct log_fault {
        const char* name;
        const char* command;                            // the pre-run command that does it
        bool (*log_after)(const std::string& log_dir);  // the state the run leaves behind
        bool next_run_writes_again;                     // else it ends with code 1
    };
    // The tests run as root, for whom a read-only mode changes nothing: a directory or a
    // pipe in the file's place (no plain file; a pipe would take a write and never return)
    // stand for a file that cannot be written.
    const log_fault faults[] = {
        {"deleted", "rm log/quorvel.log",
         [](const std::string& log) { return !path_exists(log + "/quorvel.log"); }, true},
        {"replaced by a directory", "sh -c \"rm log/quorvel.log && mkdir log/quorvel.log\"",
         [](const std::string& log) {
             return fs::is_directory(log + "/quorvel.log") && fs::is_empty(log + "/quorvel.log");
         },
         false},
        {"replaced by a pipe", "sh -c \"rm log/quorvel.log && mkfifo log/quorvel.log\"",
         [](const std::string& log) { return fs::is_fifo(log + "/quorvel.log"); }, false},
        {"log directory removed", "rm -r log",
         [](const std::string& log) { return !path_exists(log); }, true},
    };
    for (const log_fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        backup_fixture f;
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        std::string backup = f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n";
        f.configure(backup + "[prerun]\ncmd0 = " + fault.command +
                    "\n[postrun]\ncmd0 = touch postrun-ran\n");
        run_result r = f.run_silent();
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
        EXPECT_TRUE(path_exists(f.home + "/postrun-ran"));
        EXPECT_TRUE(fault.log_after(f.home + "/log"));

        f.configure(backup);
        run_result next = f.run_silent();
        if (fault.next_run_writes_again) {
            EXPECT_EQ(next.exit_code, 0) << next.error_output;
            auto log = log_messages(f.home);
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[0], std::string(67, '*'));
            EXPECT_EQ(log[1], "Application start");
            EXPECT_EQ(log.back(), "Application exit with errorcode 0");
        } else {
            EXPECT_EQ(next.exit_code, 1);
            EXPECT_EQ(next.error_output,
                      "Cannot write to log file!\nTried: " + f.home + "/log/quorvel.log\n");
        }
    }
}

TEST(Faults, CommandTooLongForItsBufferIsRefusedNotCut)
{
    temp_dir home;
    // Cut anywhere in the padding, the command would still run and succeed.
    lay_out_home(home.path, {.config_text = "[prerun]\ncmd0 = sh -c \"touch cut-command-ran\" " +
                                            std::string(4100, 'x') + "\n"});
    run_result r = run_quorvel(home.path, {.arguments = {"--silent"}, .display = shared_display().name});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error_output, "User abort.\n");
    EXPECT_FALSE(path_exists(home.path + "/cut-command-ran"));
    EXPECT_EQ(messages_matching(log_messages(home.path), "Command: ").size(), 1u);
}

TEST(Faults, ConfigurationChangedDuringTheRunIsNotReadAgain)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string config = f.home + "/config/" + current_user() + "/config.txt";
    const std::string replacement = f.server_defaults("a wrong password") +
                                    "[dir0]\npath = " + docs + "\nlabel = after\n"
                                    "[dir1]\npath = " + docs + "\nlabel = added\n"
                                    "[postrun]\ncmd0 = touch postrun-of-the-new-file\n";
    write_text_file(f.home + "/replacement.txt", replacement);
    f.configure(f.server_defaults() + "[prerun]\ncmd0 = cp replacement.txt " + config + "\n"
                "[dir0]\npath = " + docs + "\nlabel = before\n"
                "[postrun]\ncmd0 = touch postrun-of-the-loaded-file\n");

    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    ASSERT_EQ(read_text_file(config), replacement);
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/before/a.txt"), "alpha");
    EXPECT_FALSE(path_exists(f.daemon.module_path + "/actual/after"));
    EXPECT_FALSE(path_exists(f.daemon.module_path + "/actual/added"));
    EXPECT_TRUE(path_exists(f.home + "/postrun-of-the-loaded-file"));
    EXPECT_FALSE(path_exists(f.home + "/postrun-of-the-new-file"));
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>{"Errorcode: 0"});
}

TEST(Faults, AllOf1024DirectoriesRunWhileTheWindowShowsTheNewestBoxes)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string config = f.server_defaults();
    for (int i = 0; i < 1023; ++i)
        config += "[dir" + std::to_string(i) + "]\npath = " + f.data + "/missing" + std::to_string(i) +
                  "\nlabel = missing" + std::to_string(i) + "\n";
    config += "[dir1023]\npath = " + docs + "\nlabel = last\n";
    f.configure(config);

    x_probe probe(shared_display().name);
    started_program program(f.home, {.display = shared_display().name});
    x_window window;
    window_image image = final_window(probe, window);

    // The boxes have scrolled up by one box per directory beyond the eleventh: the
    // eleven newest fill the slots from y = 120, the last directory's box at the foot.
    for (int box = 0; box < 10; ++box)
        EXPECT_EQ(box_fill(image, box), error_fill) << box;
    EXPECT_EQ(box_fill(image, 10), success_fill);
    EXPECT_EQ(image.at(10, first_box_y - 3), error_frame);
    for (int x = 0; x < 600; ++x)
        ASSERT_EQ(image.at(x, first_box_y - 4), white) << x;
    EXPECT_EQ(read_text_at(image, 13, first_box_y + 10 * box_step, text_black, 200), "Entry last");
    EXPECT_EQ(read_text_at(image, 13, first_box_y, text_black, 200), "Entry missing1013");
    // The summary 15 rows below the line after the last box; only the prompt below it,
    // 20 pixels above the bottom.
    EXPECT_EQ(read_text(image, 410, text_black), "Finished. 1 succeeded, 1023 failed.");
    EXPECT_EQ(read_text(image, 430, text_black), "Press any key to exit...");
    for (int y = 418; y < 450; ++y) {
        if (y >= 430 && y < 438)
            continue;  // the prompt's rows
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(image.at(x, y), white) << x << "," << y;
    }

    probe.request_close(window.id);
    run_result r = program.finish();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    // Every failed directory is listed under the summary, the window's or not.
    EXPECT_EQ(r.error_output.rfind("quorvel: 1 succeeded, 1023 failed.\nquorvel: dir0 ", 0), 0u);
    EXPECT_EQ(std::count(r.error_output.begin(), r.error_output.end(), '\n'), 1024);
    auto log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Trying directory: ").size(), 1024u);
    std::vector<std::string> codes = messages_matching(log, "Errorcode: ");
    ASSERT_EQ(codes.size(), 1024u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "Errorcode: 500"), 1023);
    EXPECT_EQ(codes.back(), "Errorcode: 0");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/last/a.txt"), "alpha");
}
