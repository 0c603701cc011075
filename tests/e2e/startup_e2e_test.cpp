// Start-up checks of the real program in temporary home directories: each failed check
// ends the run with its message on standard error, in the log and (unless silent) in a
// dialog, and with its exit code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// A recording stand-in for the desktop dialog program: it appends its arguments, one
// per line, to calls.txt beside itself and answers OK.
std::string dialog_stand_in(const std::string& dir)
{
    fs::create_directories(dir);
    write_script(dir + "/zenity",
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + dir +
                     "/calls.txt\"\necho ---- >> \"" + dir + "/calls.txt\"\nexit 0\n");
    return dir;
}

std::string user_dir(const std::string& home)
{
    // The per-user directory is config/<current user> under the home; the failure message for a
    // missing config directory and the "Found configfile" log line are both checked against this
    // path.
    return home + "/config/" + current_user();
}

}  // namespace

// One start-up failure: a home layout, an optional step that breaks that layout further, extra
// environment, the exact message expected on standard error, and whether the log should hold the
// run's lines.
struct failing_start {
    const char* name;
    home_layout layout;
    void (*prepare)(const std::string& home);
    std::map<std::string, std::string> env;
    std::string expected_message;  // "%h" stands for the home directory
    // False for the two log failures, where the check is instead that no log file was written.
    bool log_written;
};

TEST(Startup, EachFailedCheckEndsWithItsMessageAndCodeOne)
{
    std::string user = current_user();
    // When a needed file is replaced by a directory, the run fails with the same message as when
    // that file is missing.
    failing_start cases[] = {
        {"config directory missing", {.with_config_dir = false}, nullptr, {},
         "Can't open user config directory!\nTried: %h/config/" + user, true},
        {"user directory missing", {.with_user_dir = false}, nullptr, {},
         "Neviem najst konfiguracny subor!", true},
        {"rsync missing", {.with_rsync = false}, nullptr, {},
         "Cruicial file is missing! Please, reinstall!", true},
        {"rsync is a directory", {.with_rsync = false},
         [](const std::string& h) { fs::create_directories(h + "/bin/rsync"); }, {},
         "Cruicial file is missing! Please, reinstall!", true},
        {"temporary directory missing", {}, nullptr, {{"TMPDIR", "/nonexistent/quorvel-tmp"}},
         "Temporary directory does not exists!", true},
        {"config.txt missing", {.config_text = std::nullopt}, nullptr, {},
         "Neviem najst konfiguracny subor!", true},
        {"config.txt is a directory", {.config_text = std::nullopt},
         [](const std::string& h) { fs::create_directories(user_dir(h) + "/config.txt"); }, {},
         "Neviem najst konfiguracny subor!", true},
        {"log directory cannot be made", {},
         [](const std::string& h) { write_text_file(h + "/log", "a file in the way"); }, {},
         "Can't create log directory!\nTried: %h/log", false},
        {"log file cannot be written", {},
         [](const std::string& h) { fs::create_directories(h + "/log/quorvel.log"); }, {},
         "Cannot write to log file!\nTried: %h/log/quorvel.log", false},
    };
    for (const failing_start& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh temporary home, so no earlier run's log or files carry over.
        temp_dir home;
        lay_out_home(home.path, c.layout);
        if (c.prepare)
            c.prepare(home.path);
        std::string expected = c.expected_message;
        // Only the first "%h" is replaced; no expected message here holds more than one.
        if (std::size_t at = expected.find("%h"); at != std::string::npos)
            expected.replace(at, 2, home.path);

        // --silent keeps a failure from opening a dialog, so standard error alone carries the
        // message.
        run_result r = run_quorvel(home.path, {.arguments = {"--silent"}, .env = c.env});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.error_output, expected + "\n");
        if (c.log_written) {
            auto log = log_messages(home.path);
            // At least four entries: the separator at index 0, "Application start" at index 1, the
            // exit message and the exit-code line.
            ASSERT_GE(log.size(), 4u);
            EXPECT_EQ(log[1], "Application start");
            std::string first_line = expected.substr(0, expected.find('\n'));
            // The exit message is found by counting back from the end: one for the exit line, then
            // one unstamped entry per line break. For "Can't open user config directory!\nTried:
            // ..." there is one break, so the exit message is at size-3, the "Tried:" line at
            // size-2 and the exit line last.
            EXPECT_EQ(log[log.size() - 2 - std::count(expected.begin(), expected.end(), '\n')],
                      "Exit message: " + first_line);
            EXPECT_EQ(log.back(), "Application exit with errorcode 1");
            // A message with a line break continues on an unstamped line.
            if (expected.find('\n') == std::string::npos)
                EXPECT_TRUE(log_lines_well_formed(home.path));
            else
                EXPECT_EQ(log[log.size() - 2], expected.substr(expected.find('\n') + 1));
        } else {
            // is_regular_file is false both when nothing exists and when the prepare step left a
            // directory at that path.
            EXPECT_FALSE(fs::is_regular_file(home.path + "/log/quorvel.log"));
        }
    }
}

TEST(Startup, MissingUserDirectoryIsCreatedForItsOwnerOnly)
{
    temp_dir home;
    lay_out_home(home.path, {.with_user_dir = false});
    run_result r = run_quorvel(home.path, {.arguments = {"--silent"}});
    EXPECT_EQ(r.exit_code, 1);
    struct stat info {};
    // The run still exits with code 1 because the new directory holds no config.txt, but the
    // directory must stay behind.
    ASSERT_EQ(stat(user_dir(home.path).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 0777 keeps only the permission bits; 0700 lets only the owner read, write or
    // enter it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Startup, EmptyConfigurationEndsNormallyAndCreatesTheLogDirectory)
{
    // The silent flag is accepted in any letter case and with a leading slash.
    for (const char* flag : {"--silent", "--SiLeNt", "/SILENT"}) {
        SCOPED_TRACE(flag);
        temp_dir home;
        lay_out_home(home.path, {});
        ASSERT_FALSE(path_exists(home.path + "/log"));
        // A display is given because a run that passes every check opens its window; the timeout
        // bounds the whole run.
        run_result r = run_quorvel(home.path, {.arguments = {flag}, .display = shared_display().name,
                                               .timeout_seconds = 30});
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_EQ(r.error_output, "quorvel: 0 succeeded, 0 failed.\n");
        auto log = log_messages(home.path);
        std::vector<std::string> expected = {
            std::string(67, '*'), "Application start",
            "Found configfile: " + user_dir(home.path) + "/config.txt",
            "Finished. 0 succeeded, 0 failed.", "Application exit with errorcode 0"};
        // Exactly five entries: separator, start, configfile found, summary and exit code.
        EXPECT_EQ(log, expected);
        EXPECT_TRUE(log_lines_well_formed(home.path));
    }
}

TEST(Startup, LogGrowsAcrossRuns)
{
    temp_dir home;
    // With config.txt missing, each run fails early but still writes its start lines to the same
    // log.
    lay_out_home(home.path, {.config_text = std::nullopt});
    run_quorvel(home.path, {.arguments = {"--silent"}});
    run_quorvel(home.path, {.arguments = {"--silent"}});
    auto log = log_messages(home.path);
    // Two 67-asterisk separators show that the second run appended to the log instead of replacing
    // it.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(67, '*')), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Application start"), 2);
}

TEST(Startup, FailureShowsAnErrorDialogUnlessSilent)
{
    temp_dir home;
    lay_out_home(home.path, {.config_text = std::nullopt});
    std::string dialogs = dialog_stand_in(home.path + "/stand-in");

    run_result silent = run_quorvel(home.path, {.arguments = {"/Silent"}, .display = shared_display().name,
                                                .path_prefix = dialogs});
    EXPECT_EQ(silent.exit_code, 1);
    EXPECT_FALSE(path_exists(dialogs + "/calls.txt"));

    // The same home without a flag: the failure now opens exactly one error dialog.
    run_result shown = run_quorvel(home.path, {.display = shared_display().name, .path_prefix = dialogs});
    EXPECT_EQ(shown.exit_code, 1);
    EXPECT_EQ(shown.error_output, "Neviem najst konfiguracny subor!\n");
    // Each argument is on its own line, followed by the ---- line the script appends after each
    // call.
    EXPECT_EQ(read_text_file(dialogs + "/calls.txt"),
              "--error\n--no-markup\n--title=Quorvel\n--text=Neviem najst konfiguracny subor!\n----\n");
}
