// The daemon password stays a secret: a whole backup run leaves it in no file the
// program writes, in no program's argument list and in nothing printed; the per-user
// configuration directory is its owner's alone, and whose it is comes from the password
// database, never from the environment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "backup_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string password = "Kn0wn-Secret-Pa55word";
const std::string wrong_password = "An0ther-Secret-Guess";

// Names other than the real user's, in every variable that commonly holds one.
const std::map<std::string, std::string> intruder_env = {
    {"USER", "intruder"}, {"USERNAME", "intruder"}, {"LOGNAME", "intruder"}};

bool holds_a_password(const std::string& text)
{
    return text.find(password) != std::string::npos || text.find(wrong_password) != std::string::npos;
}

}  // namespace

TEST(Secrets, PasswordStaysOutOfFilesArgumentsAndOutput)
{
    backup_fixture f({.password = password});
    const std::string user_dir = f.home + "/config/" + current_user();
    fs::remove_all(user_dir);

    // A first run creates the user's directory, for its owner alone even under a umask
    // that takes nothing away, and finds no configuration in it yet.
    mode_t old_mask = umask(0);
    run_result first = f.run_silent(intruder_env);
    umask(old_mask);
    EXPECT_EQ(first.exit_code, 1);
    struct stat info {};
    ASSERT_EQ(stat(user_dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(path_exists(f.home + "/config/intruder"));

    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    write_random_file(docs + "/big.bin", 64u << 20);  // so that rsync runs long enough to be seen
    f.configure(f.server_defaults(password) + "[dir0]\npath = " + docs + "\nlabel = docs\n"
                "[dir1]\npath = " + docs + "\nlabel = refused\npassword = " + wrong_password + "\n");
    // The configuration the environment names must not be the one read.
    fs::create_directories(f.home + "/config/intruder");
    write_text_file(f.home + "/config/intruder/config.txt",
                    f.server_defaults(password) + "[dir0]\npath = " + docs + "\nlabel = intruder\n");

    // Standard output goes to a file through a wrapper that becomes the program.
    const std::string stdout_file = f.root.path + "/stdout.txt";
    const std::string wrapper = f.root.path + "/quorvel-to-file";
    write_script(wrapper, "#!/bin/sh\nexec '" QUORVEL_BINARY "' \"$@\" > '" + stdout_file + "'\n");
    started_program program(f.home, {.arguments = {"--silent"}, .display = shared_display().name,
                                     .env = intruder_env, .binary = wrapper});

    // Every process's arguments, read again and again while the run lasts.
    std::set<std::string> command_lines;
    bool saw_rsync_child = false;
    std::atomic<bool> running{true};
    std::thread watcher([&] {
        while (running) {
            for (auto& [pid, view] : processes()) {
                command_lines.insert(view.command_line);
                if (view.parent == program.pid && view.command_line.rfind("rsync ", 0) == 0)
                    saw_rsync_child = true;
            }
        }
    });
    run_result r = program.finish();
    running = false;
    watcher.join();

    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(fs::file_size(f.daemon.module_path + "/actual/docs/big.bin"), 64u << 20);
    EXPECT_FALSE(path_exists(f.daemon.module_path + "/actual/intruder"));
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 5"}));

    EXPECT_TRUE(saw_rsync_child);
    for (const std::string& line : command_lines)
        EXPECT_FALSE(holds_a_password(line)) << line;
    // rsync reported the refused password on standard error, without the password.
    EXPECT_NE(r.error_output.find("auth failed"), std::string::npos) << r.error_output;
    EXPECT_FALSE(holds_a_password(r.error_output)) << r.error_output;
    EXPECT_FALSE(holds_a_password(read_text_file(stdout_file)));
    // Every file in the home, the configuration files that hold the passwords aside.
    int files = 0;
    for (const std::string& name : entries_below(f.home)) {
        const fs::path path = f.home + "/" + name;
        if (name.rfind("config/", 0) == 0 || fs::is_symlink(path) || !fs::is_regular_file(path))
            continue;
        ++files;
        EXPECT_FALSE(holds_a_password(read_text_file(path.string()))) << name;
    }
    EXPECT_GE(files, 3);  // quorvel.log and the two rsync logs of the day
}
