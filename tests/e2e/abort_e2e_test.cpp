// Closing the window while rsync transfers a large file: the transfer stops, the run
// ends with "User abort.", and the server keeps a whole copy of the file.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "backup_fixture.h"
#include "xprobe.h"

namespace fs = std::filesystem;

namespace {

std::string random_bytes(std::size_t size)
{
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string data(size, '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    return data;
}

}  // namespace

TEST(Abort, ClosingTheWindowDuringATransferKeepsTheServersCopyWhole)
{
    temp_dir root;
    std::string home = root.path + "/home";
    std::string source = root.path + "/docs";
    std::string stand_in = root.path + "/stand-in";
    fs::create_directories(root.path + "/server");
    rsync_daemon daemon(root.path + "/server");
    fs::create_directories(daemon.module_path + "/actual");
    fs::create_directories(source);
    fs::create_directories(stand_in);
    write_script(stand_in + "/zenity", "#!/bin/sh\nexit 0\n");
    lay_out_home(home, {.config_text = "[default]\nhost = " + daemon.address +
                                           "\nshare = backup\nlogin = backup\npassword = s3cret-Pass\n"
                                           "[dir0]\npath = " + source + "\nlabel = docs\n"
                                           "[dir1]\npath = " + source + "\nlabel = never\n"});
    virtual_display display;

    const std::size_t size = 64 << 20;
    std::string old_version = random_bytes(size);
    write_text_file(source + "/big.bin", old_version);
    run_result first = run_quorvel(home, {.arguments = {"--silent"}, .display = display.name});
    ASSERT_EQ(first.exit_code, 0) << first.error_output;
    std::string on_server = daemon.module_path + "/actual/docs/big.bin";
    ASSERT_EQ(read_text_file(on_server), old_version);

    std::string new_version = random_bytes(size);
    write_text_file(source + "/big.bin", new_version);
    int stderr_fd = -1;
    int pid = start_quorvel(home, {.display = display.name, .path_prefix = stand_in}, &stderr_fd);
    x_probe probe(display.name);
    std::optional<x_window> window;
    bool transferring = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && transfer_under_way(daemon.module_path + "/actual/docs", "big.bin");
    });
    if (!transferring || !window)
        kill(pid, SIGKILL);
    ASSERT_TRUE(transferring);
    probe.request_close(window->id);
    run_result r = wait_quorvel(pid, stderr_fd, 30);

    EXPECT_EQ(r.exit_code, 2);
    // The outcome comes before the reason the run ended: dir0 stopped, dir1 never began.
    std::string stopped = "quorvel: 0 succeeded, 1 failed.\nquorvel: dir0 \"docs\" " + source + ": ";
    EXPECT_EQ(r.error_output.rfind(stopped, 0), 0u) << r.error_output;
    EXPECT_TRUE(r.error_output.ends_with(" (-3)\nUser abort.\n")) << r.error_output;
    auto log = log_messages(home);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Errorcode: -3"), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](auto& l) { return l.rfind("Trying directory", 0) == 0; }),
              3);  // two in the first run, one in the aborted run: dir1 never started
    // The server holds one whole version of the file, never a truncated one.
    std::string kept = read_text_file(on_server);
    EXPECT_TRUE(kept == old_version || kept == new_version) << "size " << kept.size();
}
