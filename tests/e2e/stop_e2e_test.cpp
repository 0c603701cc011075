// Stopping a run from outside: the close button, Ctrl-C (SIGINT), a service manager's
// stop (SIGTERM) and a closed terminal (SIGHUP), at every phase of the run. Nothing new
// starts once a stop is asked for, no child is left running, and the run ends through
// its exit routine with the right code and log lines. Keys pressed while the run works
// do not end the final wait.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

const pixel white{255, 255, 255};

// A home whose dialog and power-off stand-ins record their calls and answer at once.
struct stop_home {
    temp_dir root;
    std::string home = root.path + "/home";
    std::string stand_ins = root.path + "/stand-ins";

    explicit stop_home(const std::string& config)
    {
        lay_out_home(home, {.config_text = config});
        fs::create_directories(stand_ins);
        for (const char* name : {"zenity", "shutdown"})
            write_script(stand_ins + "/" + name, "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");
        // Each step writes its number, then takes two seconds: time enough for the close
        // request to be seen before the step ends, however busy the machine.
        write_script(home + "/step.sh", "#!/bin/sh\necho $1 >> order.txt\nsleep 2\n");
        // A long task whose shell names the home in its command line.
        write_script(home + "/long.sh", "#!/bin/sh\nsleep 30\n");
    }

    run_options options(std::vector<std::string> arguments = {})
    {
        // The system's power-off program lives in sbin, which stays off PATH.
        return {.arguments = std::move(arguments), .display = shared_display().name,
                .env = {{"PATH", stand_ins + ":/usr/bin:/bin"}}};
    }

    std::string order() { return read_text_file(home + "/order.txt"); }
};

std::vector<std::string> last_log_lines(const std::string& home, std::size_t count)
{
    std::vector<std::string> log = log_messages(home);
    if (log.size() < count)
        return log;
    return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(count), log.end());
}

const std::vector<std::string> user_abort_tail = {"Exit message: User abort.",
                                                  "Application exit with errorcode 2"};

// Standard error less the outcome report of the directory jobs ("quorvel: " lines),
// which comes only when the run got as far as the directory jobs.
std::string without_outcome_report(const std::string& error_output)
{
    return lines_kept(error_output, [](const std::string& line) { return line.rfind("quorvel: ", 0) != 0; });
}

bool has_rsync_child(int pid)
{
    for (auto& [child, view] : processes())
        if (view.parent == pid && view.command_line.rfind("rsync ", 0) == 0)
            return true;
    return false;
}

}  // namespace

TEST(Stop, CloseDuringShortPreRunCommandsStartsNothingMore)
{
    std::string config = "[prerun]\n";
    for (int i = 0; i < 10; ++i)
        config += "cmd" + std::to_string(i) + " = step.sh " + std::to_string(i) + "\n";
    config += "[dir0]\npath = /\nlabel = root\n";
    stop_home h(config);
    x_probe probe(shared_display().name);
    started_program program(h.home, h.options());
    std::optional<x_window> window;
    ASSERT_TRUE(wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && h.order() == "0\n1\n";
    }));
    auto closed_at = std::chrono::steady_clock::now();
    probe.request_close(window->id);
    run_result r = program.finish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed_at).count();
    std::printf("run ended %.3f s after the close request\n", seconds);

    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error_output, "User abort.\n");
    EXPECT_LT(seconds, 5.0);
    // The second command was stopped; none after it started, and no directory.
    EXPECT_EQ(h.order(), "0\n1\n");
    auto log = log_messages(h.home);
    EXPECT_EQ(messages_matching(log, "Command: ").size(), 2u);
    EXPECT_TRUE(messages_matching(log, "Trying directory: ").empty());
    EXPECT_EQ(last_log_lines(h.home, 2), user_abort_tail);
}

TEST(Stop, SignalDuringALongRsyncKillsItAndEndsTheRun)
{
    struct {
        const char* name;
        int signal_number;
        bool silent;
    } cases[] = {
        {"Ctrl-C in a terminal", SIGINT, false},
        {"a service manager's stop", SIGTERM, true},
        {"the terminal closed", SIGHUP, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the connection and never greets: rsync waits until it is stopped.
        silent_listener server;
        backup_fixture f;
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        f.configure("[default]\nhost = " + server.address + "\nshare = backup\nlogin = backup\n"
                    "[dir0]\npath = " + docs + "\nlabel = docs\n[dir1]\npath = " + docs +
                    "\nlabel = never\n[postrun]\ncmd0 = touch postrun-ran\n");
        std::string stand_ins = f.root.path + "/stand-ins";
        fs::create_directories(stand_ins);
        write_script(stand_ins + "/zenity", "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");
        started_program program(f.home, {.arguments = c.silent ? std::vector<std::string>{"--silent"}
                                                                : std::vector<std::string>{},
                                         .display = shared_display().name,
                                         .path_prefix = stand_ins});
        ASSERT_TRUE(wait_for([&] { return has_rsync_child(program.pid); }));
        auto signalled_at = std::chrono::steady_clock::now();
        kill(program.pid, c.signal_number);
        // A second request while the run is ending changes nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(program.pid, c.signal_number);
        run_result r = program.finish();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled_at).count();
        std::printf("%s: run ended %.3f s after the signal\n", c.name, seconds);

        EXPECT_EQ(r.exit_code, 2);
        // The outcome report of the directory jobs, then the exit message.
        EXPECT_EQ(r.error_output, "quorvel: 0 succeeded, 1 failed.\nquorvel: dir0 \"docs\" " + docs +
                                      ": Stopped (-3)\nUser abort.\n");
        EXPECT_LT(seconds, 5.0);
        std::vector<std::string> log = log_messages(f.home);
        EXPECT_EQ(messages_matching(log, "Errorcode: "), std::vector<std::string>{"Errorcode: -3"});
        EXPECT_EQ(messages_matching(log, "Trying directory: ").size(), 1u);
        EXPECT_EQ(last_log_lines(f.home, 2), user_abort_tail);
        EXPECT_FALSE(path_exists(f.home + "/postrun-ran"));
        // rsync names the run's log folder in its arguments: nothing of the run is left.
        EXPECT_EQ(live_processes_mentioning(f.home), std::vector<int>{});
        // Whoever sent the signal is looking at no dialog: none is shown.
        EXPECT_FALSE(path_exists(stand_ins + "/zenity.calls"));
    }
}

// A stop at each phase ends the run with the code that phase gives, through the exit
// routine, with no child of the run left behind.
TEST(Stop, AtEveryPhaseTheRunEndsCleanly)
{
    auto command_signalling = [](const char* name) {
        return std::string("sh -c \"kill -") + name + " $PPID\"";
    };
    struct phase {
        const char* name;
        std::string config;
        std::vector<std::string> arguments;
        // Waits for the phase, then asks for the stop; empty when a command asks itself.
        std::function<void(x_probe&, stop_home&, int pid)> stop;
        int code;
        std::string error_output;
        std::vector<std::string> log_tail;
    };
    auto close_window = [](x_probe& probe, stop_home&, int) {
        std::optional<x_window> window = probe.find_window("Quorvel");
        ASSERT_TRUE(window);
        probe.request_close(window->id);
    };
    auto once_log_ends_with = [](const std::string& prefix, std::function<void(x_probe&, stop_home&, int)> then) {
        return [prefix, then](x_probe& probe, stop_home& h, int pid) {
            ASSERT_TRUE(wait_for([&] {
                auto log = log_messages(h.home);
                return !log.empty() && log.back().rfind(prefix, 0) == 0 && probe.find_window("Quorvel");
            }));
            then(probe, h, pid);
        };
    };
    auto signal_with = [](int number) {
        return [number](x_probe&, stop_home&, int pid) { kill(pid, number); };
    };
    auto once_prompt_line_drawn = [](std::function<void(x_probe&, stop_home&, int)> then) {
        return [then](x_probe& probe, stop_home& h, int pid) {
            ASSERT_TRUE(wait_for([&] {
                std::optional<x_window> window = probe.find_window("Quorvel");
                if (!window)
                    return false;
                window_image image = probe.capture(window->id);
                for (int x = 100; x < 500; ++x)
                    if (!(image.at(x, 433) == white) && image.at(599, 449) == white)
                        return true;
                return false;
            }));
            then(probe, h, pid);
        };
    };
    phase phases[] = {
        {"start-up, before the window: a closed terminal",
         "[prerun]\ncmd0 = step.sh 0\n",
         {},
         [](x_probe&, stop_home& h, int pid) {
             // The log is opened after the handlers are in place.
             ASSERT_TRUE(wait_for([&] { return path_exists(h.home + "/log/quorvel.log"); }));
             kill(pid, SIGHUP);
         },
         2, "User abort.\n", user_abort_tail},
        {"a pre-run command running: SIGTERM",
         "[prerun]\ncmd0 = long.sh\ncmd1 = step.sh 1\n",
         {},
         once_log_ends_with("Command: long.sh", signal_with(SIGTERM)),
         2, "User abort.\n", {"Errorcode: -3", "Exit message: User abort.", "Application exit with errorcode 2"}},
        {"a pre-run command asking for the stop itself, as it ends: Ctrl-C",
         "[prerun]\ncmd0 = " + command_signalling("INT") + "\ncmd1 = step.sh 1\n",
         {},
         nullptr,
         2, "User abort.\n", user_abort_tail},
        {"a post-run command running: the close button",
         "[postrun]\ncmd0 = long.sh\ncmd1 = step.sh 1\n",
         {},
         once_log_ends_with("Command: long.sh", close_window),
         2, "User abort.\n", {"Errorcode: -3", "Exit message: User abort.", "Application exit with errorcode 2"}},
        {"a post-run command asking for the stop itself, as it ends: SIGTERM",
         "[postrun]\ncmd0 = " + command_signalling("TERM") + "\ncmd1 = step.sh 1\n",
         {},
         nullptr,
         2, "User abort.\n", user_abort_tail},
        {"the final wait: SIGTERM",
         "",
         {},
         once_prompt_line_drawn(signal_with(SIGTERM)),
         0, "", {"Application exit with errorcode 0"}},
        {"the countdown: Ctrl-C",
         "",
         {"--shutdown"},
         once_prompt_line_drawn(signal_with(SIGINT)),
         3, "Shutdown canceled by user.\n",
         {"Exit message: Shutdown canceled by user.", "Application exit with errorcode 3"}},
    };
    for (phase& p : phases) {
        SCOPED_TRACE(p.name);
        stop_home h(p.config);
        x_probe probe(shared_display().name);
        started_program program(h.home, h.options(p.arguments));
        if (p.stop)
            p.stop(probe, h, program.pid);
        run_result r = program.finish();
        EXPECT_EQ(r.exit_code, p.code);
        EXPECT_EQ(without_outcome_report(r.error_output), p.error_output);
        EXPECT_EQ(last_log_lines(h.home, p.log_tail.size()), p.log_tail);
        EXPECT_FALSE(path_exists(h.home + "/order.txt") && h.order().find("1") != std::string::npos)
            << "a command started after the stop";
        EXPECT_EQ(live_processes_mentioning(h.home), std::vector<int>{});
        EXPECT_FALSE(path_exists(h.stand_ins + "/shutdown.calls"));
    }
}

TEST(Stop, KeyPressedWhileTheRunWorksDoesNotEndTheFinalWait)
{
    stop_home h("[prerun]\ncmd0 = sleep 1\n");
    x_probe probe(shared_display().name);
    started_program program(h.home, h.options());
    std::optional<x_window> window;
    ASSERT_TRUE(wait_for([&] {
        auto log = log_messages(h.home);
        window = probe.find_window("Quorvel");
        return window && !log.empty() && log.back().rfind("Command: sleep", 0) == 0;
    }));
    auto press = [&] {
        std::string command = "DISPLAY=" + shared_display().name + " xdotool key --window " +
                              std::to_string(window->id) + " space >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    press();
    // The prompt appears and stays: the key pressed before it does not answer it.
    ASSERT_TRUE(wait_for([&] {
        return read_text(probe.capture(window->id), 430, text_black) == "Press any key to exit...";
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(read_text(probe.capture(window->id), 430, text_black), "Press any key to exit...");
    EXPECT_EQ(kill(program.pid, 0), 0) << "the final wait ended by itself";
    press();
    run_result r = program.finish();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(last_log_lines(h.home, 1), std::vector<std::string>{"Application exit with errorcode 0"});
}

// A stop request while a dialog is open closes the dialog. A stop by a signal then ends
// the run without any dialog; the close button's stop keeps its "User abort." box, which
// a signal closes in turn.
TEST(Stop, OpenDialogIsClosedByAStop)
{
    struct dialog_case {
        const char* name;
        std::string config;
        std::vector<std::string> stops;  // "SIGTERM", "SIGINT", "SIGHUP" or "close", each
                                         // once a dialog is open (the first: once the run
                                         // waits for the question or for its command)
        std::string calls;               // every dialog the run opened, one kind a line
        std::vector<std::string> log_tail;
    };
    const std::vector<std::string> abort_tail = {"Errorcode: -1", "Exit message: User abort.",
                                                 "Application exit with errorcode 2"};
    const dialog_case cases[] = {
        {"the question, SIGTERM", "[prerun]\ncmd0 = no-such-program\n", {"SIGTERM"},
         "--question\n", abort_tail},
        {"the question, Ctrl-C", "[prerun]\ncmd0 = no-such-program\n", {"SIGINT"},
         "--question\n", abort_tail},
        {"the question, the close button", "[prerun]\ncmd0 = no-such-program\n", {"close", "SIGTERM"},
         "--question\n--error\n", abort_tail},
        // The close button stops the long command; its "User abort." box stays open until
        // a signal comes.
        {"the closing box, SIGHUP", "[prerun]\ncmd0 = long.sh\n", {"close", "SIGHUP"}, "--error\n",
         {"Errorcode: -3", "Exit message: User abort.", "Application exit with errorcode 2"}},
    };
    for (const dialog_case& c : cases) {
        SCOPED_TRACE(c.name);
        stop_home h(c.config);
        // A dialog that nobody answers: it stays open until it is ended.
        write_script(h.stand_ins + "/zenity", "#!/bin/sh\necho \"$1\" >> \"$0.calls\"\nexec sleep 60\n");
        x_probe probe(shared_display().name);
        started_program program(h.home, h.options());
        auto open_dialog = [&]() -> std::optional<int> {
            for (auto& [pid, view] : processes())
                if (view.parent == program.pid && view.state != 'Z' && view.command_line == "sleep 60 ")
                    return pid;
            return std::nullopt;
        };
        std::vector<int> dialogs;
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            const std::string& stop = c.stops[i];
            ASSERT_TRUE(wait_for([&] {
                if (i == 0 && c.config.find("long.sh") != std::string::npos) {
                    auto log = log_messages(h.home);
                    return !log.empty() && log.back().rfind("Command: long.sh", 0) == 0 &&
                           probe.find_window("Quorvel").has_value();
                }
                std::optional<int> dialog = open_dialog();
                if (dialog)
                    dialogs.push_back(*dialog);
                return dialog.has_value();
            })) << "before " << stop;
            if (stop == "close") {
                std::optional<x_window> window = probe.find_window("Quorvel");
                ASSERT_TRUE(window);
                probe.request_close(window->id);
                // The window goes before the closing box opens.
                ASSERT_TRUE(wait_for([&] { return !probe.find_window("Quorvel"); }));
            } else {
                kill(program.pid, stop == "SIGTERM" ? SIGTERM : stop == "SIGINT" ? SIGINT : SIGHUP);
            }
        }
        auto asked_at = std::chrono::steady_clock::now();
        run_result r = program.finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked_at).count();
        std::printf("%s: run ended %.2f s after the last stop\n", c.name, seconds);

        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(r.error_output.size() >= 12 &&
                    r.error_output.substr(r.error_output.size() - 12) == "User abort.\n")
            << r.error_output;
        EXPECT_EQ(last_log_lines(h.home, c.log_tail.size()), c.log_tail);
        EXPECT_TRUE(messages_matching(log_messages(h.home), "Answer: ").empty());
        EXPECT_EQ(read_text_file(h.stand_ins + "/zenity.calls"), c.calls);
        // No dialog and no command is left open.
        for (int dialog : dialogs) {
            auto all = processes();
            EXPECT_TRUE(all.count(dialog) == 0 || all[dialog].state == 'Z') << dialog;
        }
        EXPECT_EQ(live_processes_mentioning(h.home), std::vector<int>{});
    }
}
