// The end of a run started with the shutdown flag (the countdown, its cancelling and the
// power-off request) and the rights asked for at start-up, on the real program. The
// power-off program is always a recording stand-in: the system's own is never on PATH.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "harness.h"
#include "xprobe.h"

namespace fs = std::filesystem;

namespace {

// A PATH holding the stand-in directory and the plain program directories only: the
// system keeps its "shutdown" in sbin, which stays out.
std::string path_without_sbin(const std::string& stand_ins)
{
    return stand_ins + ":/usr/bin:/bin";
}

// A stand-in "shutdown" that appends its arguments, one per line, and "----" to
// calls.txt beside itself and exits with the given code.
std::string shutdown_stand_in(const std::string& dir, int exit_code)
{
    fs::create_directories(dir);
    write_script(dir + "/shutdown", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                        dir + "/calls.txt\"\necho ---- >> \"" + dir +
                                        "/calls.txt\"\nexit " + std::to_string(exit_code) + "\n");
    return dir;
}

// A stand-in desktop dialog program that records its arguments like the one above.
std::string dialog_stand_in(const std::string& dir)
{
    fs::create_directories(dir);
    write_script(dir + "/zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + dir +
                                      "/calls.txt\"\necho ---- >> \"" + dir + "/calls.txt\"\nexit 0\n");
    return dir;
}

const char* const power_off_call = "-P\n+2\nShutdown initiated by Quorvel\n----\n";

// The countdown line's place in the 600 x 450 window: 48 characters of 8 pixels centred
// on x 300, 8 rows from y 430.
constexpr int countdown_left = 300 - 48 * 8 / 2;
constexpr int countdown_right = 300 + 48 * 8 / 2;
constexpr int countdown_top = 430;
constexpr int countdown_rows = 8;

const pixel white{255, 255, 255};

bool is_tick_colour(const pixel& p)
{
    return p.green == 0 && p.blue == 255 &&
           (p.red == 63 || p.red == 127 || p.red == 191 || p.red == 255);
}

// The text colours of the countdown line in one image; empty when the line is not
// there or holds anything but tick colours on white.
std::set<int> countdown_reds(const window_image& image)
{
    std::set<int> reds;
    for (int y = countdown_top; y < countdown_top + countdown_rows; ++y)
        for (int x = countdown_left; x < countdown_right; ++x) {
            pixel p = image.at(x, y);
            if (is_tick_colour(p))
                reds.insert(p.red);
            else if (!(p == white))
                return {};
        }
    return reds;
}

// The leftmost and rightmost black pixel of the rows whose first black pixel is at the
// left text margin (x 13): the one line there is the shutdown notice.
struct extent {
    int rows = 0;
    int right = -1;
};
extent text_at_left_margin(const window_image& image)
{
    extent found;
    for (int y = 0; y < image.height; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == pixel{0, 0, 0}) {
                if (left < 0)
                    left = x;
                right = x;
            }
        if (left == 13) {
            ++found.rows;
            found.right = std::max(found.right, right);
        }
    }
    return found;
}

std::optional<x_window> wait_for_window(x_probe& probe)
{
    std::optional<x_window> window;
    wait_for([&] { return (window = probe.find_window("Quorvel")).has_value(); });
    return window;
}

bool countdown_shown(x_probe& probe, unsigned long window)
{
    return wait_for([&] { return !countdown_reds(probe.capture(window)).empty(); });
}

}  // namespace

// The one long test: three runs count down side by side on their own displays, one whose
// power-off request is accepted, one whose request is refused, and a strict one with a
// failed directory whose request is accepted.
TEST(ShutdownCountdown, EndsInThePowerOffRequest)
{
    temp_dir accepted_home, refused_home, strict_home;
    lay_out_home(accepted_home.path, {});
    lay_out_home(refused_home.path, {});
    lay_out_home(strict_home.path, {.config_text = "[dir0]\npath = " + strict_home.path +
                                                   "/gone\nlabel = gone\n"});
    std::string accepting = shutdown_stand_in(accepted_home.path + "/stand-in", 0);
    std::string refusing = shutdown_stand_in(refused_home.path + "/stand-in", 1);
    std::string strict_accepting = shutdown_stand_in(strict_home.path + "/stand-in", 0);
    virtual_display accepted_display, refused_display, strict_display;

    auto options = [](const std::string& display, const std::string& stand_ins) {
        return run_options{.arguments = {"--shutdown", "--silent"}, .display = display,
                           .env = {{"PATH", path_without_sbin(stand_ins)}}};
    };
    run_options strict_options = options(strict_display.name, strict_accepting);
    strict_options.arguments.push_back("--strict");
    int accepted_err = -1, refused_err = -1, strict_err = -1;
    int accepted_pid = start_quorvel(accepted_home.path, options(accepted_display.name, accepting),
                                     &accepted_err);
    int refused_pid = start_quorvel(refused_home.path, options(refused_display.name, refusing),
                                    &refused_err);
    int strict_pid = start_quorvel(strict_home.path, strict_options, &strict_err);

    {
        x_probe probe(accepted_display.name);
        std::optional<x_window> window = wait_for_window(probe);
        ASSERT_TRUE(window);
        // "Will shutdown when finished...": 30 characters from the left margin, once the
        // header has been painted over the new window's black.
        extent notice;
        wait_for([&] { return (notice = text_at_left_margin(probe.capture(window->id))).rows >= 5; });
        EXPECT_GE(notice.rows, 5);
        EXPECT_GT(notice.right, 13 + 29 * 8);
        EXPECT_LT(notice.right, 13 + 30 * 8);
        // The ticks change the text colour every 250 ms.
        std::set<int> reds;
        wait_for([&] {
            std::set<int> now = countdown_reds(probe.capture(window->id));
            reds.insert(now.begin(), now.end());
            return reds.size() >= 2;
        });
        EXPECT_GE(reds.size(), 2u);
    }

    run_result accepted = wait_quorvel(accepted_pid, accepted_err, 300);
    run_result refused = wait_quorvel(refused_pid, refused_err, 60);
    run_result strict = wait_quorvel(strict_pid, strict_err, 60);

    EXPECT_EQ(accepted.exit_code, 0) << accepted.error_output;
    EXPECT_EQ(accepted.error_output, "quorvel: 0 succeeded, 0 failed.\n");
    EXPECT_EQ(read_text_file(accepting + "/calls.txt"), power_off_call);
    std::vector<std::string> log = log_messages(accepted_home.path);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Shutdown initiated successfully.");
    EXPECT_EQ(log.back(), "Application exit with errorcode 0");

    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.error_output, "quorvel: 0 succeeded, 0 failed.\nFailed to initiate shutdown!\n");
    EXPECT_EQ(read_text_file(refusing + "/calls.txt"), power_off_call);
    log = log_messages(refused_home.path);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Exit message: Failed to initiate shutdown!");
    EXPECT_EQ(log.back(), "Application exit with errorcode 1");

    // The power-off is requested all the same; the code tells the scheduler what failed.
    EXPECT_EQ(strict.exit_code, 4) << strict.error_output;
    EXPECT_EQ(strict.error_output.rfind("quorvel: 0 succeeded, 1 failed.\n", 0), 0u) << strict.error_output;
    EXPECT_EQ(read_text_file(strict_accepting + "/calls.txt"), power_off_call);
    log = log_messages(strict_home.path);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Shutdown initiated successfully.");
    EXPECT_EQ(log.back(), "Application exit with errorcode 4");
}

TEST(ShutdownCountdown, EscapeHeldOrCloseButtonCancels)
{
    struct {
        const char* name;
        void (*cancel)(x_probe& probe, const std::string& display, unsigned long window);
    } cases[] = {
        {"Escape held down",
         [](x_probe&, const std::string& display, unsigned long window) {
             // Key down without key up: the key stays held for the program.
             std::string command = "DISPLAY=" + display + " xdotool keydown --window " +
                                   std::to_string(window) + " Escape 2>/dev/null";
             ASSERT_EQ(std::system(command.c_str()), 0);
         }},
        {"close button",
         [](x_probe& probe, const std::string&, unsigned long window) { probe.request_close(window); }},
    };
    virtual_display display;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir home;
        lay_out_home(home.path, {});
        std::string stand_ins = shutdown_stand_in(home.path + "/stand-in", 0);
        int err = -1;
        int pid = start_quorvel(home.path,
                                {.arguments = {"--shutdown", "--silent"}, .display = display.name,
                                 .env = {{"PATH", path_without_sbin(stand_ins)}}},
                                &err);
        {
            x_probe probe(display.name);
            std::optional<x_window> window = wait_for_window(probe);
            ASSERT_TRUE(window);
            ASSERT_TRUE(countdown_shown(probe, window->id));
            c.cancel(probe, display.name, window->id);
        }
        run_result r = wait_quorvel(pid, err, 60);
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_EQ(r.error_output, "quorvel: 0 succeeded, 0 failed.\nShutdown canceled by user.\n");
        std::vector<std::string> log = log_messages(home.path);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "Exit message: Shutdown canceled by user.");
        EXPECT_EQ(log.back(), "Application exit with errorcode 3");
        EXPECT_FALSE(path_exists(stand_ins + "/calls.txt"));
    }
}

// Each of the three rights taken away before the program starts ends it at once with
// code 11 and no log. A silent run shows no box: the flag is looked at before the rights.
TEST(Privileges, ARightMissingEndsTheRunWithCodeEleven)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "taking a right away from the program needs root";
    struct {
        const char* capability;
        std::vector<std::string> flags;
        bool silent;
    } cases[] = {
        {"sys_boot", {"--silent", "--shutdown"}, true},
        {"dac_read_search", {}, false},
        {"dac_override", {"/SILENT"}, true},
        {"sys_boot", {"--shutdown"}, false},
    };
    virtual_display display;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.capability) + (c.silent ? " silent" : ""));
        temp_dir home;
        lay_out_home(home.path, {});
        std::string stand_ins = dialog_stand_in(home.path + "/stand-in");
        // Out of the bounding set, the right is not in the program's permitted set
        // although it runs as root.
        std::vector<std::string> arguments = {"--inh-caps", "-all", "--bounding-set",
                                              std::string("-") + c.capability, "--", QUORVEL_BINARY};
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        auto started = std::chrono::steady_clock::now();
        run_result r = run_quorvel(home.path, {.arguments = arguments, .display = display.name,
                                               .env = {{"PATH", path_without_sbin(stand_ins)}},
                                               .timeout_seconds = 60, .binary = "/usr/bin/setpriv"});
        std::printf("[ figure ] no %s%s: ended after %.2f s\n", c.capability,
                    c.silent ? ", silent" : "",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        EXPECT_EQ(r.exit_code, 11);
        EXPECT_EQ(r.error_output, "Can't elevate privileges!\n");
        if (c.silent)
            EXPECT_FALSE(path_exists(stand_ins + "/calls.txt"));
        else
            EXPECT_EQ(read_text_file(stand_ins + "/calls.txt"),
                      "--error\n--no-markup\n--title=Quorvel\n--text=Can't elevate privileges!\n----\n");
        EXPECT_FALSE(path_exists(home.path + "/log"));
    }
}

// One ordinary tap of Escape, pressed and released well within one 250 ms tick, cancels
// the countdown in every run; a tap made before the countdown began does not.
TEST(ShutdownCountdown, OneShortEscapeTapCancels)
{
    virtual_display display;
    auto tap_escape = [&](unsigned long window) {
        std::string target = "DISPLAY=" + display.name + " xdotool ";
        std::string id = std::to_string(window);
        std::string command = target + "keydown --window " + id + " Escape && sleep 0.03 && " +
                              target + "keyup --window " + id + " Escape";
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        temp_dir home;
        // The first run also taps Escape while a pre-run command works.
        lay_out_home(home.path, {.config_text = run == 0 ? "[prerun]\ncmd0 = sleep 1\n" : ""});
        std::string stand_ins = shutdown_stand_in(home.path + "/stand-in", 0);
        int err = -1;
        int pid = start_quorvel(home.path,
                                {.arguments = {"--shutdown", "--silent"}, .display = display.name,
                                 .env = {{"PATH", path_without_sbin(stand_ins)}}},
                                &err);
        {
            x_probe probe(display.name);
            std::optional<x_window> window = wait_for_window(probe);
            ASSERT_TRUE(window);
            if (run == 0) {
                ASSERT_TRUE(wait_for([&] {
                    auto log = log_messages(home.path);
                    return !log.empty() && log.back().rfind("Command: sleep", 0) == 0;
                }));
                tap_escape(window->id);
                // The countdown comes and goes on: its colour changes tick after tick.
                std::set<int> reds;
                wait_for([&] {
                    std::set<int> now = countdown_reds(probe.capture(window->id));
                    reds.insert(now.begin(), now.end());
                    return reds.size() >= 3;
                });
                EXPECT_GE(reds.size(), 3u);
            }
            ASSERT_TRUE(countdown_shown(probe, window->id));
            tap_escape(window->id);
        }
        run_result r = wait_quorvel(pid, err, 60);
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_EQ(r.error_output, "quorvel: 0 succeeded, 0 failed.\nShutdown canceled by user.\n");
        std::vector<std::string> log = log_messages(home.path);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.back(), "Application exit with errorcode 3");
        EXPECT_FALSE(path_exists(stand_ins + "/calls.txt"));
    }
}
