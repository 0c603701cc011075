// Settings that say what they do, against a real rsync daemon: yes/no values in the words
// users write, a value that is neither named in the log, the module folder joined with one
// "/", and a configuration saved as Latin-1 backing up every directory it names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backup_fixture.h"

namespace fs = std::filesystem;

TEST(Settings, BackupYesAndOneKeepDatedCopiesAndAnyOtherWordIsNamedInTheLog)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    std::string yes = f.make_source("yes", {{"a.txt", "yes 1"}});
    std::string one = f.make_source("one", {{"a.txt", "one 1"}});
    std::string other = f.make_source("other", {{"a.txt", "other 1"}});
    f.configure(f.server_defaults() +
                "sparse = sometimes\n"
                "[dir0]\npath = " + yes + "\nlabel = yes\nbackup = Yes\n"
                "[dir1]\npath = " + one + "\nlabel = one\nbackup = 1\n"
                "[dir2]\npath = " + other + "\nlabel = other\nbackup = true   # keep versions\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    for (const std::string& dir : {yes, one, other})
        write_text_file(dir + "/a.txt", "changed, and longer");
    // The next run starts in a later second, so its backup stamp is a new one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    for (const std::string label : {"yes", "one"}) {
        std::vector<std::string> kept = entries_below(module + "/backup/" + label);
        ASSERT_EQ(kept.size(), 2u) << label;  // one stamp folder and a.txt in it
        EXPECT_EQ(read_text_file(module + "/backup/" + label + "/" + kept[1]), label + " 1");
    }
    EXPECT_FALSE(path_exists(module + "/backup/other"));
    EXPECT_EQ(read_text_file(module + "/actual/other/a.txt"), "changed, and longer");
    std::vector<std::string> log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "[dir2] backup = "),
              std::vector<std::string>(
                  2, "[dir2] backup = \"true   # keep versions\" is neither true nor false: read as false"));
    EXPECT_EQ(messages_matching(log, "[default] sparse = "),
              std::vector<std::string>(
                  2, "[default] sparse = \"sometimes\" is neither true nor false: read as false"));
}

TEST(Settings, ShareAndHostpathWithoutSlashesReachTheFolderInTheModule)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    fs::create_directories(module + "/ann/actual");
    std::string docs = f.make_source("docs", {{"a.txt", "alpha 1"}});
    // "backup" and "ann" once addressed the module "backupann", which does not exist.
    f.configure("[default]\nhost = " + f.daemon.address + "\nshare = backup\nhostpath = ann\n"
                "login = backup\npassword = s3cret-Pass\n"
                "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = true\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    write_text_file(docs + "/a.txt", "alpha 2, longer");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>(2, "Errorcode: 0"));
    EXPECT_EQ(read_text_file(module + "/ann/actual/docs/a.txt"), "alpha 2, longer");
    std::vector<std::string> kept = entries_below(module + "/ann/backup/docs");
    ASSERT_EQ(kept.size(), 2u) << ::testing::PrintToString(kept);
    EXPECT_EQ(read_text_file(module + "/ann/backup/docs/" + kept[1]), "alpha 1");
}

// Notepad's "ANSI": "Café" written as the one byte E9, and a path with the byte 80.
TEST(Settings, ConfigurationSavedAsLatin1BacksUpEveryDirectoryItNames)
{
    backup_fixture f;
    std::string module = f.daemon.module_path;
    std::string cafe = f.make_source("Caf\xe9", {{"menu.txt", "caf\xe9 au lait"}});
    std::string euro = f.make_source("\x80uro", {{"price.txt", "5"}});
    std::string plain = f.make_source("plain", {{"p.txt", "plain"}});
    f.configure(f.server_defaults() +
                "[dir0]\r\npath = " + cafe + "\r\nlabel = caf\xe9\r\n"
                "[dir1]\npath = " + euro + "\nlabel = euro\n"
                "[dir2]\npath = " + plain + "\nlabel = plain\n");
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_NE(r.error_output.find("quorvel: 3 succeeded, 0 failed."), std::string::npos)
        << r.error_output;
    EXPECT_EQ(read_text_file(module + "/actual/caf\xe9/menu.txt"), "caf\xe9 au lait");
    EXPECT_EQ(read_text_file(module + "/actual/euro/price.txt"), "5");
    EXPECT_EQ(read_text_file(module + "/actual/plain/p.txt"), "plain");
}
