// Pre-run and post-run commands of the real program: order, gaps, arguments, the
// environment they see, and the question after a failed command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "backup_fixture.h"
#include "harness.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

// The exact question expected once cmd1 of the failed-command test cannot start. It quotes the
// command with its parameters and is checked both in error output and as the dialog's --text
// argument.
const char* const question_text =
    "Executing command \"no-such-program --flag\" failed.\nDo you want to continue with the "
    "backup?\n\nPlease, be aware that all previous commands were already executed.";

// A home whose commands record what they were given in order.txt.
struct commands_home {
    // Declared first because home and stand_in are initialised from root.path in declaration
    // order.
    temp_dir root;
    std::string home = root.path + "/home";
    // Directory for the fake dialog program. It is put in front of PATH through path_prefix, or
    // used as the whole PATH, so the fake is found instead of a real one.
    std::string stand_in = root.path + "/stand-in";

    explicit commands_home(const std::string& config)
    {
        lay_out_home(home, {.config_text = config});
        // Wraps each argument in brackets and ends the call with a newline, so every call is one
        // line of order.txt and argument boundaries show: one argument "two words" prints as "[two
        // words]". order.txt is relative; the log shows commands run with Dir set to home, which
        // is where order() reads it.
        write_script(home + "/record.sh",
                     "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done >> order.txt\necho >> order.txt\n");
        // Records the RSYNC_PASSWORD value a command sees, so a post-run command can show which
        // directory section's password was in its environment.
        write_script(home + "/record-password.sh",
                     "#!/bin/sh\necho \"password=$RSYNC_PASSWORD\" >> order.txt\n");
        // Writes "exit-N" and then exits with N. For example, "exit-with.sh 3" appends "exit-3"
        // and ends with status 3.
        write_script(home + "/exit-with.sh", "#!/bin/sh\necho exit-$1 >> order.txt\nexit $1\n");
    }

    // The dialog stand-in answers questions with the given exit status (0: Yes).
    void answer_dialogs_with(int status)
    {
        fs::create_directories(stand_in);
        // The fake zenity writes each argument on its own line, then "----", into calls.txt, so
        // separate dialog calls stay apart. Its exit status is the answer. The path is absolute,
        // so the calls land in stand_in wherever the dialog runs.
        write_script(stand_in + "/zenity",
                     "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done >> \"" + stand_in +
                         "/calls.txt\"\necho ---- >> \"" + stand_in + "/calls.txt\"\nexit " +
                         std::to_string(status) + "\n");
    }

    std::string order() { return read_text_file(home + "/order.txt"); }
    std::string dialog_calls() { return read_text_file(stand_in + "/calls.txt"); }
};


// True once the run waits for its final key: closing the window then ends it with 0.
bool showing_final_prompt(x_probe& probe, const x_window& window)
{
    // The prompt is read from a capture of the window rather than from the log.
    return read_text(probe.capture(window.id), 430, text_black) == "Press any key to exit...";
}

// Runs the program with its window and closes the window once the application log's
// last line begins with the prefix; an empty prefix waits for the final prompt instead.
run_result run_until_last_log_line(commands_home& h, const std::string& prefix)
{
    // Started in the background, unlike run_quorvel, so the test can watch the window and log
    // while the run goes on.
    started_program program(h.home, {.display = shared_display().name, .path_prefix = h.stand_in});
    x_probe probe(shared_display().name);
    std::optional<x_window> window;
    // Each poll reads the log again and looks the window up again, because the window may appear
    // only after some log lines.
    bool reached = wait_for([&] {
        auto log = log_messages(h.home);
        window = probe.find_window("Quorvel");
        if (!window)
            return false;
        if (prefix.empty())
            return showing_final_prompt(probe, *window);
        // rfind(prefix, 0) == 0 is a starts-with test. For example, prefix "Command: sleep"
        // matches "Command: sleep; Vars: 60; Dir: ...".
        return !log.empty() && log.back().rfind(prefix, 0) == 0;
    });
    EXPECT_TRUE(reached) << prefix;
    // The window is closed only once the condition held, so the close arrives in the state under
    // test.
    if (reached)
        probe.request_close(window->id);
    return program.finish();
}

}  // namespace

// The pre-run keys have gaps (0, 2, 5, 1023). cmd1024's "never" is absent from the expected order,
// while cmd1023 runs.
TEST(Commands, RunInOrderAroundTheBackupWithGapsArgumentsAndThePassword)
{
    commands_home h("[prerun]\ncmd0 = record.sh pre 0\ncmd2 = record.sh  \"two words\" x\\\"y\n"
                    "cmd5 = exit-with.sh 3\ncmd1023 = record.sh last\ncmd1024 = record.sh never\n"
                    "[dir0]\npath = /\nlabel = root\npassword = from-dir0\n"
                    "[postrun]\ncmd1 = record-password.sh\n");
    // With --silent and no fake dialog program, the run is expected to end with 0 despite
    // exit-with.sh ending with 3.
    run_result r = run_quorvel(h.home, {.arguments = {"--silent"}, .display = shared_display().name});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    // Two blanks after the program leave one blank at the start of the parameters,
    // which the splitting drops; a positive exit code is no failure.
    EXPECT_EQ(h.order(), "[pre][0]\n[two words][x\"y]\nexit-3\n[last]\npassword=from-dir0\n");

    // Keeps only command and directory lines, to check that every pre-run command comes before the
    // directory and the post-run command after it.
    std::vector<std::string> sequence;
    for (auto& line : log_messages(h.home))
        if (line.rfind("Command: ", 0) == 0 || line.rfind("Trying directory: ", 0) == 0)
            sequence.push_back(line);
    // The log shows the parameters as written in the config, leading blank and quotes included,
    // while the script received them split. "(null)" stands where a command has no parameters.
    std::vector<std::string> expected = {
        "Command: record.sh; Vars: pre 0; Dir: " + h.home,
        "Command: record.sh; Vars:  \"two words\" x\\\"y; Dir: " + h.home,
        "Command: exit-with.sh; Vars: 3; Dir: " + h.home,
        "Command: record.sh; Vars: last; Dir: " + h.home,
        "Trying directory: /",
        "Command: record-password.sh; Vars: (null); Dir: " + h.home,
    };
    EXPECT_EQ(sequence, expected);
}

// A pre-run command ending with 3 counts as a failure but stops nothing. dir0 has no host and dir1
// does not exist, so both directories fail and the summary reads 0 succeeded, 2 failed.
TEST(Commands, CommandEndingWithACodeIsLoggedReportedAndCountedAndTheRunGoesOn)
{
    commands_home h("[prerun]\ncmd0 = exit-with.sh 3\ncmd1 = record.sh pre\n"
                    "[dir0]\npath = HOME\nlabel = home\n"
                    "[dir1]\npath = /nonexistent-quorvel\nlabel = missing\n"
                    "[postrun]\ncmd0 = sh -c \"echo prerun-failed=$QUORVEL_PRERUN_FAILED >> order.txt\"\n"
                    "cmd1 = exit-with.sh 4\n");
    // The word HOME in the config text is replaced by the real home path, which is only known once
    // h exists.
    std::string config = read_text_file(h.home + "/config/" + current_user() + "/config.txt");
    config.replace(config.find("HOME"), 4, h.home);
    write_text_file(h.home + "/config/" + current_user() + "/config.txt", config);

    run_result r = run_quorvel(h.home, {.arguments = {"--silent"}, .display = shared_display().name});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    // "[pre]" after "exit-3" shows the run went on. "prerun-failed=1" shows the post-run command
    // saw the pre-run failure in its environment.
    EXPECT_EQ(h.order(), "exit-3\n[pre]\nprerun-failed=1\nexit-4\n");
    // The pre-run command in the outcome after the directories; the post-run one, which
    // ends after it, on a line of its own.
    EXPECT_EQ(r.error_output,
              "quorvel: 0 succeeded, 2 failed.\n"
              "quorvel: dir0 \"home\" " + h.home + ": Host entry is missing from config file! (501)\n"
              "quorvel: dir1 \"missing\" /nonexistent-quorvel: Bad directory (500)\n"
              "quorvel: prerun cmd0 \"exit-with.sh\": exit code 3\n"
              "quorvel: postrun cmd1 \"exit-with.sh\": exit code 4\n");

    // The log alone tells the outcome: each code, the summary and each failed directory,
    // and the exit line last.
    std::vector<std::string> log = log_messages(h.home);
    // Dropping command, directory and error-code lines leaves the outcome lines, whose last six
    // are compared in order.
    std::vector<std::string> outcome;
    for (const std::string& line : log)
        if (line.rfind("Command: ", 0) != 0 && line.rfind("Trying directory: ", 0) != 0 &&
            line.rfind("Errorcode: ", 0) != 0)
            outcome.push_back(line);
    EXPECT_EQ(std::vector<std::string>(outcome.end() - 6, outcome.end()),
              (std::vector<std::string>{
                  "Command exit code: 3",
                  "Finished. 0 succeeded, 2 failed.",
                  "dir0 \"home\" " + h.home + ": Host entry is missing from config file! (501)",
                  "dir1 \"missing\" /nonexistent-quorvel: Bad directory (500)",
                  "Command exit code: 4",
                  "Application exit with errorcode 0"}));
    // No answer was logged, so an exit code above zero asked no question. In the silent case of
    // the next test, a command that cannot start logs "Answer: No".
    EXPECT_TRUE(messages_matching(log, "Answer: ").empty());
}

// The config is shared by three cases: silent, answered No and answered Yes. cmd1 cannot start
// (Errorcode -1), and what follows depends on the answer.
TEST(Commands, FailedCommandEndsTheRunUnlessTheUserGoesOn)
{
    const std::string config = "[prerun]\ncmd0 = record.sh before\ncmd1 = no-such-program --flag\n"
                               "cmd2 = record.sh after\n[dir0]\npath = /\nlabel = root\n";
    {
        SCOPED_TRACE("silent: no question, user abort");
        commands_home h(config);
        // The fake would answer Yes, yet silent mode must not ask at all, as the missing calls.txt
        // at 166 confirms.
        h.answer_dialogs_with(0);
        run_result r = run_quorvel(h.home, {.arguments = {"--silent"}, .display = shared_display().name,
                                            .path_prefix = h.stand_in});
        // Status 2 with "User abort." ends the run before cmd2 and before any directory is tried.
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.error_output, "User abort.\n");
        EXPECT_EQ(h.order(), "[before]\n");
        EXPECT_FALSE(path_exists(h.stand_in + "/calls.txt"));
        auto log = log_messages(h.home);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](auto& l) { return l.rfind("Trying directory", 0) == 0; }), 0);
        // The last five log lines show the failure, the No logged without asking, and the exit
        // message.
        EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
                  (std::vector<std::string>{"Command: no-such-program; Vars: --flag; Dir: " + h.home,
                                            "Errorcode: -1", "Answer: No", "Exit message: User abort.",
                                            "Application exit with errorcode 2"}));
    }
    {
        SCOPED_TRACE("answered No");
        commands_home h(config);
        // Status 1 is No. The question goes to error output too, followed by "User abort.".
        h.answer_dialogs_with(1);
        run_result r = run_quorvel(h.home, {.display = shared_display().name, .path_prefix = h.stand_in});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.error_output, std::string(question_text) + "\nUser abort.\n");
        EXPECT_EQ(h.order(), "[before]\n");
        // Two calls are expected: the --question, then the --error box carrying the exit message,
        // each ended by "----".
        EXPECT_EQ(h.dialog_calls(), "--question\n--no-markup\n--title=Quorvel\n--text=" +
                                        std::string(question_text) + "\n----\n--error\n--no-markup\n"
                                        "--title=Quorvel\n--text=User abort.\n----\n");
        auto log = log_messages(h.home);
        EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>{"Errorcode: -1"});
        EXPECT_EQ(messages_matching(log, "Answer: "), std::vector<std::string>{"Answer: No"});
    }
    {
        SCOPED_TRACE("answered Yes");
        commands_home h(config);
        h.answer_dialogs_with(0);
        // An empty prefix waits for the final prompt, which this run reaches after cmd2 because
        // the answer was Yes.
        run_result r = run_until_last_log_line(h, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(h.order(), "[before]\n[after]\n");
        EXPECT_EQ(messages_matching(log_messages(h.home), "Answer: "),
                  std::vector<std::string>{"Answer: Yes"});
    }
}

TEST(Commands, ClosingTheWindowStopsARunningCommandWithoutAQuestion)
{
    // sleep 60 keeps the first command running while the window is closed.
    commands_home h("[prerun]\ncmd0 = sleep 60\ncmd1 = record.sh after\n");
    h.answer_dialogs_with(0);
    // The window closes once the last log line is the sleep's command line, meaning sleep has been
    // started.
    run_result r = run_until_last_log_line(h, "Command: sleep");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error_output, "User abort.\n");
    // No order.txt means cmd1 never ran after the abort.
    EXPECT_FALSE(path_exists(h.home + "/order.txt"));
    // Only the closing box was shown; no question was asked.
    EXPECT_EQ(h.dialog_calls(), "--error\n--no-markup\n--title=Quorvel\n--text=User abort.\n----\n");
}

TEST(Commands, QuotedProgramPathWithABlankRunsAndAnUnclosedQuoteFailsToStart)
{
    // The config is written again at 219 because it needs h.home, which does not exist until h is
    // built.
    commands_home h("");
    fs::create_directories(h.home + "/my tools");
    write_script(h.home + "/my tools/dump", "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done >> order.txt\necho >> order.txt\n");
    // cmd0 quotes an absolute path with a blank. cmd1 quotes a relative one, found from the home
    // working directory. The post-run quote is never closed.
    write_text_file(h.home + "/config/" + current_user() + "/config.txt",
                    "[prerun]\ncmd0 = \"" + h.home + "/my tools/dump\" --all \"x y\"\n"
                    "cmd1 = \"my tools/dump\" relative\n"
                    "[postrun]\ncmd0 = \"" + h.home + "/my tools/dump --all\n");
    run_result r = run_quorvel(h.home, {.arguments = {"--silent"}, .display = shared_display().name});
    // Status 2 comes from the unclosed quote: its whole text, leading quote included, is logged as
    // the program with no parameters. It fails to start (-1), and silent mode logs No.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(h.order(), "[--all][x y]\n[relative]\n");
    auto log = log_messages(h.home);
    EXPECT_EQ(messages_matching(log, "Command: "),
              (std::vector<std::string>{
                  "Command: " + h.home + "/my tools/dump; Vars: --all \"x y\"; Dir: " + h.home,
                  "Command: my tools/dump; Vars: relative; Dir: " + h.home,
                  "Command: \"" + h.home + "/my tools/dump --all; Vars: (null); Dir: " + h.home}));
    EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>{"Errorcode: -1"});
    EXPECT_EQ(messages_matching(log, "Answer: "), std::vector<std::string>{"Answer: No"});
}

namespace {

// 4,000 bytes of two- and three-byte characters: "ž日" 800 times.
std::string long_multibyte_command()
{
    std::string command;
    // 800 repetitions of a 5-byte sequence give 4000 bytes.
    for (int i = 0; i < 800; ++i)
        command += "\xC5\xBE\xE6\x97\xA5";
    return command;
}

// The fixed tail of the question after the quoted command, compared against the end of whatever
// text the dialog received.
const std::string question_end =
    "\" failed.\nDo you want to continue with the backup?\n\nPlease, be aware that all previous "
    "commands were already executed.";

}  // namespace

// The question after a long failed command of multi-byte characters is whole, valid
// UTF-8 and ends with the question, in zenity and in xmessage alike. Each stand-in
// refuses (as zenity does) text that is not valid UTF-8, records the text it was given
// and answers Yes.
TEST(Commands, LongMultiByteFailedCommandStillGetsItsQuestion)
{
    const std::string checks =
        "/usr/bin/iconv -f UTF-8 -t UTF-8 < \"$0.text\" > /dev/null 2>&1 || exit 5\n";
    struct {
        const char* dialog;
        std::string script;
    } cases[] = {
        {"zenity",
         "#!/bin/sh\nfor a; do case \"$a\" in --text=*) printf '%s' \"${a#--text=}\" > \"$0.text\";; esac; done\n" +
             checks + "exit 0\n"},
        {"xmessage", "#!/bin/sh\n/usr/bin/cat > \"$0.text\"\n" + checks + "exit 6\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        commands_home h("[prerun]\ncmd0 = " + long_multibyte_command() + "\ncmd1 = record.sh after\n");
        fs::create_directories(h.stand_in);
        const std::string stand_in = h.stand_in + "/" + c.dialog;
        write_script(stand_in, c.script);
        // Only the stand-in is on PATH, so the other dialog program is never found.
        started_program program(h.home, {.display = shared_display().name,
                                         .env = {{"PATH", h.stand_in}}});
        x_probe probe(shared_display().name);
        std::optional<x_window> window;
        // ASSERT, so that window is known to be set before it is used at 285.
        ASSERT_TRUE(wait_for([&] {
            window = probe.find_window("Quorvel");
            return window && showing_final_prompt(probe, *window);
        }));
        probe.request_close(window->id);
        run_result r = program.finish();
        EXPECT_EQ(r.exit_code, 0) << r.error_output;

        std::string text = read_text_file(stand_in + ".text");
        EXPECT_LE(text.size(), 4095u);
        // Guards the substr below, which would throw on a text shorter than question_end.
        ASSERT_GE(text.size(), question_end.size());
        EXPECT_EQ(text.substr(text.size() - question_end.size()), question_end);
        // The command shows as its first 117 characters (58 "ž日" and a "ž") and "...".
        EXPECT_EQ(text, "Executing command \"" + long_multibyte_command().substr(0, 58 * 5 + 2) +
                            "..." + question_end);
        EXPECT_EQ(messages_matching(log_messages(h.home), "Answer: "),
                  std::vector<std::string>{"Answer: Yes"});
        EXPECT_EQ(h.order(), "[after]\n");
    }
}

// The real xmessage: Return answers Yes, and UTF-8 text is shown as its characters, so
// 60 "ž" take as much room as 60 "z" (as undecoded bytes they take twice that).
TEST(Commands, XmessageQuestionTakesReturnAsYesAndShowsUtf8)
{
    const std::string xmessage = "/usr/bin/xmessage";
    // The test runs the real xmessage, so it is skipped where that program is absent.
    if (!path_exists(xmessage))
        GTEST_SKIP() << "xmessage is not installed";
    std::string accented, plain;
    for (int i = 0; i < 60; ++i) {
        accented += "\xC5\xBE";
        plain += "z";
    }
    // cmd0 is 60 two-byte characters (120 bytes) and cmd1 is 60 one-byte "z". Both fail to start,
    // so each gets a question box.
    commands_home h("[prerun]\ncmd0 = " + accented + "\ncmd1 = " + plain + "\ncmd2 = record.sh after\n");
    fs::create_directories(h.stand_in);
    // A symlink in the only PATH directory makes the program find the real xmessage.
    fs::create_symlink(xmessage, h.stand_in + "/xmessage");
    started_program program(h.home, {.display = shared_display().name, .env = {{"PATH", h.stand_in}}});
    x_probe probe(shared_display().name);

    std::vector<int> widths;
    std::set<unsigned long> answered;
    // A box is any Quorvel window not 600 pixels wide and not already answered. The answered set
    // keeps the first box from being picked again while it is still closing.
    for (int question = 0; question < 2; ++question) {
        std::optional<x_window> box;
        ASSERT_TRUE(wait_for([&] {
            for (const x_window& w : probe.find_windows("Quorvel"))
                if (w.width != 600 && !answered.count(w.id))
                    box = w;
            return box.has_value();
        })) << "question " << question;
        widths.push_back(box->width);
        answered.insert(box->id);
        // --sync waits until the box has focus before Return is sent, so the key reaches that box.
        std::string command = "DISPLAY=" + shared_display().name + " xdotool windowfocus --sync " +
                              std::to_string(box->id) + " key Return >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::optional<x_window> window;
    ASSERT_TRUE(wait_for([&] {
        for (const x_window& w : probe.find_windows("Quorvel"))
            if (w.width == 600)
                window = w;
        return window && showing_final_prompt(probe, *window);
    }));
    probe.request_close(window->id);
    run_result r = program.finish();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    // Equal widths show the 120-byte text took as much room as the 60-byte one.
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(messages_matching(log_messages(h.home), "Answer: "),
              (std::vector<std::string>{"Answer: Yes", "Answer: Yes"}));
    EXPECT_EQ(h.order(), "[after]\n");
}
