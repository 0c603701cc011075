// What the window says when a directory is not backed up: an rsync that cannot start or
// is killed, a folder name that cannot be expanded, and configurations saved by Windows
// editors. Every box and the summary are read back as words from the X server.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

const pixel path_grey{160, 160, 160};

// One status box as the user reads it.
struct shown_box {
    pixel fill;
    std::string entry;    // "Entry <label>"
    std::string path;     // the right-hand path
    std::string outcome;  // the second line
};

shown_box box_at(const window_image& image, int box)
{
    const int y = first_box_y + box_step * box;
    return {image.at(588, y + 15), read_text_at(image, 13, y, text_black),
            read_text(image, y, path_grey, 13), read_text_at(image, 13, y + 10, text_black)};
}

// Runs the program on the shared display until its final prompt, reads the first boxes
// and the summary below them, closes the window and returns how the run ended.
run_result run_and_read(backup_fixture& f, int boxes, std::vector<shown_box>& shown,
                        std::string& summary, run_options options = {})
{
    options.display = shared_display().name;
    x_probe probe(shared_display().name);
    started_program program(f.home, options);
    x_window window;
    window_image image = final_window(probe, window);
    for (int box = 0; box < boxes; ++box)
        shown.push_back(box_at(image, box));
    summary = read_text(image, first_box_y + box_step * boxes + 15, text_black);
    probe.request_close(window.id);
    return program.finish();
}

}  // namespace

// bin/rsync is the rsync that runs: one that cannot be executed fails to start even with
// a working rsync on PATH, and one killed by a signal is shown as killed.
TEST(ShownFailures, RsyncThatCannotStartOrIsKilledGivesAnErrorBox)
{
    struct {
        std::string name;
        std::string script;
        fs::perms mode;
        std::string outcome;
        std::string errorcode;
    } cases[] = {
        {"not executable", "#!/bin/sh\nexec /usr/bin/rsync \"$@\"\n", fs::perms(0644),
         "Could not start rsync", "Errorcode: -1"},
        {"killed", "#!/bin/sh\nkill -KILL $$\n", fs::perms(0755), "Killed by signal 9",
         "Errorcode: -137"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        backup_fixture f;
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n");
        fs::remove(f.home + "/bin/rsync");
        write_text_file(f.home + "/bin/rsync", c.script);
        fs::permissions(f.home + "/bin/rsync", c.mode);
        ASSERT_EQ(system("command -v rsync >/dev/null"), 0) << "rsync on PATH";

        std::vector<shown_box> shown;
        std::string summary;
        run_result r = run_and_read(f, 1, shown, summary);
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_EQ(shown[0].fill, error_fill);
        EXPECT_EQ(shown[0].entry, "Entry docs");
        EXPECT_EQ(shown[0].outcome, c.outcome);
        EXPECT_EQ(summary, "Finished. 0 succeeded, 1 failed.");
        EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
                  std::vector<std::string>{c.errorcode});
        EXPECT_FALSE(path_exists(f.daemon.module_path + "/actual/docs"));
    }
}

// A folder name that cannot be expanded is a failed directory shown as written, never a
// silent skip; an entry without a path or a label is still switched off silently.
TEST(ShownFailures, UnexpandableFolderNamesAreBadDirectoriesShownAsWritten)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    // A home of its own without a documents folder, so %documents% does not exist here.
    std::string user_home = f.root.path + "/user";
    fs::create_directories(user_home + "/.config");
    f.configure(f.server_defaults() +
                "[dir0]\npath = %documnets%/Projects\nlabel = typo\n"
                "[dir1]\npath = %documents%/Projects\nlabel = nodocs\n"
                "[dir2]\npath = " + docs + "\nlabel = good\n"
                "[dir3]\npath = %documnets%/Projects\n"
                "[dir4]\nlabel = nopath\n");
    std::vector<shown_box> shown;
    std::string summary;
    run_result r = run_and_read(
        f, 3, shown, summary,
        {.env = {{"HOME", user_home}, {"XDG_CONFIG_HOME", user_home + "/.config"}}});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Entry typo", "%documnets%/Projects"}, {"Entry nodocs", "%documents%/Projects"}};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].first);
        EXPECT_EQ(shown[i].fill, error_fill);
        EXPECT_EQ(shown[i].entry, bad[i].first);
        EXPECT_EQ(shown[i].path, bad[i].second);
        EXPECT_EQ(shown[i].outcome, "Bad directory");
    }
    EXPECT_EQ(shown[2].fill, success_fill);
    EXPECT_EQ(shown[2].outcome, "Success");
    EXPECT_EQ(summary, "Finished. 1 succeeded, 2 failed.");

    auto log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Trying directory: "),
              (std::vector<std::string>{"Trying directory: %documnets%/Projects",
                                        "Trying directory: %documents%/Projects",
                                        "Trying directory: " + docs}));
    // Only the good entry ran rsync.
    EXPECT_EQ(messages_matching(log, "Command: ").size(), 1u);
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/good/a.txt"), "alpha");
}

// Notepad saves UTF-8 with a byte-order mark and CR LF line ends; such a file backs up
// exactly as the plain one does.
TEST(ShownFailures, ConfigurationSavedByAWindowsEditorBacksUpLikeThePlainOne)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    auto crlf = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    auto config = [&](const std::string& label) {
        return f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = " + label + "\n";
    };
    const std::pair<std::string, std::string> files[] = {
        {"plain", config("plain")},
        {"bom", "\xEF\xBB\xBF" + config("bom")},
        {"crlf", crlf(config("crlf"))},
        {"bomcrlf", "\xEF\xBB\xBF" + crlf(config("bomcrlf"))},
    };
    for (auto& [label, text] : files) {
        SCOPED_TRACE(label);
        f.configure(text);
        run_result r = f.run_silent();
        EXPECT_EQ(r.exit_code, 0) << r.error_output;
        EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/" + label + "/a.txt"), "alpha");
        EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: ").back(), "Errorcode: 0");
    }
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              std::vector<std::string>(4, "Errorcode: 0"));
}
