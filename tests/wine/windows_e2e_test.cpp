// The Windows program, build-windows/quorvel.exe, under Wine in homes below drive Z:,
// backing up through bin\rsync.exe (the bridge to the Linux rsync) to a real daemon.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "backup_fixture.h"
#include "wine_harness.h"
#include "xprobe.h"
#include "xprobe_text.h"

namespace fs = std::filesystem;

namespace {

std::string today(const std::string& format_of_log_name)
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, format_of_log_name.c_str(), &parts);
    return text;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

bool has_dark_pixels(const window_image& image, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).red < 100)
                return true;
    return false;
}

// The countdown's text: blue with red from 63 to 255, at the bottom of the window.
bool has_countdown_ink(const window_image& image)
{
    for (int y = 430; y < 438; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).blue == 255 && image.at(x, y).green == 0)
                return true;
    return false;
}

// A home for the Windows program with the fixture's server and sources.
struct windows_fixture : backup_fixture {
    rsync_bridge_server bridge;
    windows_fixture() { lay_out_windows_home(home, {.config_text = std::nullopt}); }

    run_result run(const std::vector<std::string>& arguments)
    {
        return run_quorvel(home, windows_run(arguments, shared_display().name, bridge.port));
    }
};

}  // namespace

struct failing_windows_start {
    const char* name;
    home_layout layout;
    void (*prepare)(const std::string& home);
    std::optional<std::string> temp;  // TEMP for the program; none: Wine's own
    std::string expected_message;      // "%h" stands for the home's Windows path
};

TEST(WindowsStartup, EachFailedCheckEndsWithItsMessageAndCodeOne)
{
    std::string user = wine_user();
    failing_windows_start cases[] = {
        {"rsync.exe missing", {.with_rsync = false}, nullptr, {},
         "Cruicial file is missing! Please, reinstall!"},
        {"rsync.exe is a directory", {.with_rsync = false},
         [](const std::string& h) { fs::create_directories(h + "/bin/rsync.exe"); }, {},
         "Cruicial file is missing! Please, reinstall!"},
        {"TEMP names no directory", {}, nullptr, "Z:\\nonexistent\\quorvel-temp",
         "Temporary directory does not exists!"},
        {"TEMP unset", {}, nullptr, "", "Temporary directory does not exists!"},
        {"config directory missing", {.with_config_dir = false}, nullptr, {},
         "Can't open user config directory!\nTried: %h\\config\\" + user},
        {"config.txt missing", {.config_text = std::nullopt}, nullptr, {},
         "Neviem najst konfiguracny subor!"},
        {"config.txt is a directory", {.config_text = std::nullopt},
         [](const std::string& h) { fs::create_directories(h + "/config/" + wine_user() + "/config.txt"); },
         {}, "Neviem najst konfiguracny subor!"},
    };
    for (const failing_windows_start& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir root;
        std::string home = root.path + "/home ž";
        lay_out_windows_home(home, c.layout);
        if (c.prepare)
            c.prepare(home);
        std::string expected = c.expected_message;
        if (std::size_t at = expected.find("%h"); at != std::string::npos)
            expected.replace(at, 2, windows_path(home));

        run_options options = windows_run({"--silent"}, shared_display().name);
        // The program in its home, as users lay it out: a home without a config folder is
        // then still the home (started elsewhere, the program's folder would be).
        const std::string program = home + "/quorvel.exe";
        fs::copy_file(QUORVEL_WINDOWS_BINARY, program);
        options.arguments.front() = program;
        if (c.temp) {
            // Wine sets TEMP from its own registry for every program it starts; a command
            // shell sets it for the one program it starts and waits for. (The home holds a
            // config folder here, so the program may stay where it was built.)
            options.arguments = {"cmd", "/c", "set TEMP=" + *c.temp + "&& start /wait /b " +
                                                  windows_path(QUORVEL_WINDOWS_BINARY) + " --silent"};
        }
        run_result r = run_quorvel(home, options);
        EXPECT_EQ(r.exit_code, 1) << r.error_output;
        std::vector<std::string> log = windows_log_messages(home);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[1], "Application start");
        // A message with a line break spans lines of the log; the second has no stamp.
        std::vector<std::string> message_lines = split_lines("Exit message: " + expected);
        ASSERT_GE(log.size(), message_lines.size() + 1);
        EXPECT_EQ(std::vector<std::string>(log.end() - 1 - message_lines.size(), log.end() - 1),
                  message_lines);
        EXPECT_EQ(log.back(), "Application exit with errorcode 1");
        // Text mode: every line of the log ends in CR LF.
        std::string raw = read_text_file(home + "/log/quorvel.log");
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));
    }
}

TEST(WindowsBackup, TwoDirectoriesReachTheServerThroughRsyncExe)
{
    windows_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    std::string photos = f.make_source("My Fotos ž", {{"c d.txt", "gamma"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + windows_path(docs) + "\nlabel = docs\n" +
                "[dir1]\npath = \"" + windows_path(photos) + "\"\nlabel = fotos\n");

    int stderr_fd = -1;
    int pid = start_quorvel(f.home, windows_run({}, shared_display().name, f.bridge.port), &stderr_fd);
    x_probe probe(shared_display().name);
    std::optional<x_window> window;
    bool drawn = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && messages_matching(windows_log_messages(f.home), "Errorcode: ").size() == 2 &&
               has_dark_pixels(probe.capture(window->id), 430, 438);
    }, 120);
    if (!drawn)
        kill(pid, SIGKILL);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(window->width, 600);
    EXPECT_EQ(window->height, 450);
    window_image image = probe.capture(window->id);
    int y = first_box_y;
    for (const char* label : {"docs", "fotos"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(image.at(588, y + 15), success_fill);
        EXPECT_EQ(image.at(10, y + 8), success_frame);
        EXPECT_EQ(read_text_at(image, 13, y, text_black), std::string("Entry ") + label);
        EXPECT_EQ(read_text_at(image, 13, y + 10, text_black), "Success");
        y += box_step;
    }
    EXPECT_EQ(read_text(image, y + 15, text_black), "Finished. 2 succeeded, 0 failed.");
    EXPECT_EQ(read_text(image, 430, text_black), "Press any key to exit...");

    probe.request_close(window->id);
    run_result r = wait_quorvel(pid, stderr_fd, 60);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;

    // What arrived on the server.
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/sub/b.txt"), "beta");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/fotos/c d.txt"), "gamma");

    // The log: the command with the paths in "/cygdrive/z/..." form, run in bin\.
    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Trying directory: "),
              (std::vector<std::string>{"Trying directory: " + windows_path(docs),
                                        "Trying directory: " + windows_path(photos)}));
    std::vector<std::string> commands = messages_matching(log, "Command: rsync.exe; Vars: ");
    ASSERT_EQ(commands.size(), 2u);
    std::string log_file = "/cygdrive/z" + f.home + "/log/docs-" + today("%Y-%m-%d") + ".log";
    EXPECT_NE(commands[0].find("--log-file="), std::string::npos) << commands[0];
    EXPECT_NE(commands[0].find(log_file), std::string::npos) << commands[0];
    EXPECT_NE(commands[0].find("/cygdrive/z" + docs + "/"), std::string::npos) << commands[0];
    // A path with a blank is one quoted argument.
    EXPECT_NE(commands[1].find("\"/cygdrive/z" + photos + "/\""), std::string::npos) << commands[1];
    EXPECT_NE(commands[0].find("; Dir: " + windows_path(f.home) + "\\bin\\"), std::string::npos)
        << commands[0];
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 0"}));
    EXPECT_EQ(log.back(), "Application exit with errorcode 0");

    // rsync.exe got exactly the argument text the program logged, and the password.
    std::vector<bridge_request> requests = f.bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    std::string vars = commands[0].substr(std::string("Command: rsync.exe; Vars: ").size());
    vars = vars.substr(0, vars.find("; Dir: "));
    EXPECT_NE(requests[0].command_line.find(vars), std::string::npos) << requests[0].command_line;
    EXPECT_EQ(requests[0].password, "s3cret-Pass");

    // rsync's own log of the day, below log\.
    EXPECT_TRUE(path_exists(f.home + "/log/docs-" + today("%Y-%m-%d") + ".log"));
    EXPECT_TRUE(path_exists(f.home + "/log/fotos-" + today("%Y-%m-%d") + ".log"));
}

TEST(WindowsCommands, PreRunAndPostRunCommandsRunInOrder)
{
    windows_fixture f;
    std::string child = windows_path(TEST_CHILD_BINARY);
    std::string reports = f.root.path + "/reports";
    fs::create_directories(reports);
    f.configure(f.server_defaults() +
                "[prerun]\ncmd0 = " + child + " 0 0 " + windows_path(reports + "/pre0.txt") +
                " \"two words\"\n"
                "cmd1 = cmd /c echo from-cmd> " + windows_path(reports + "/pre1.txt") + "\n"
                "[postrun]\ncmd0 = " + child + " 0 0 " + windows_path(reports + "/post0.txt") + "\n"
                "cmd1 = " + child + " 5\n"
                "cmd2 = no-such-program-here.exe\n"
                "cmd3 = " + child + " 0 0 " + windows_path(reports + "/never.txt") + "\n");
    run_result r = f.run({"--silent"});
    // An exit code other than 0 is no failure of the command; one that cannot start is,
    // and it ends a silent run: the question counts as No.
    EXPECT_EQ(r.exit_code, 2) << r.error_output;

    std::ifstream pre0(reports + "/pre0.txt");
    std::string cwd, command_line;
    std::getline(pre0, cwd);
    std::getline(pre0, command_line);
    EXPECT_EQ(cwd, windows_path(f.home));
    EXPECT_NE(command_line.find("\"two words\""), std::string::npos) << command_line;
    EXPECT_EQ(read_text_file(reports + "/pre1.txt"), "from-cmd\r\n");
    EXPECT_TRUE(path_exists(reports + "/post0.txt"));
    EXPECT_FALSE(path_exists(reports + "/never.txt"));

    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Command: ").size(), 5u);
    EXPECT_EQ(log[log.size() - 2], "Exit message: User abort.");
    EXPECT_EQ(log.back(), "Application exit with errorcode 2");
}

// However the program ends, killed outright included, the run's job closes with it and
// ends the child that was still running.
TEST(WindowsChildren, AChildEndsWithTheProgramKilledOutright)
{
    windows_fixture f;
    // A pause no other test uses, so that the child is known by its command line.
    const std::string pause = "61234";
    f.configure(f.server_defaults() + "[prerun]\ncmd0 = " + windows_path(TEST_CHILD_BINARY) + " 0 " +
                pause + "\n");
    int stderr_fd = -1;
    int pid = start_quorvel(f.home, windows_run({}, shared_display().name, f.bridge.port), &stderr_fd);
    ASSERT_GT(pid, 0);
    auto child_running = [&] {
        for (int process : live_processes_mentioning(" 0 " + pause))
            if (processes()[process].command_line.find("quorvel_test_child") != std::string::npos)
                return true;
        return false;
    };
    bool started = wait_for(child_running, 120);
    kill(pid, SIGKILL);
    auto killed_at = std::chrono::steady_clock::now();
    run_result r = wait_quorvel(pid, stderr_fd, 60);
    ASSERT_TRUE(started);
    EXPECT_EQ(r.exit_code, 128 + SIGKILL);
    bool gone = wait_for([&] { return !child_running(); }, 10);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed_at).count();
    std::printf("Windows child gone %.2f s after the program was killed\n", seconds);
    EXPECT_TRUE(gone);
}

TEST(WindowsAbort, ClosingTheWindowDuringATransferKeepsTheServersCopyWhole)
{
    windows_fixture f;
    std::string source = f.make_source("big", {});
    f.configure(f.server_defaults() + "[dir0]\npath = " + windows_path(source) + "\nlabel = big\n" +
                "[dir1]\npath = " + windows_path(source) + "\nlabel = never\n");
    const std::size_t size = 64 << 20;
    write_random_file(source + "/big.bin", size);
    std::string old_version = read_text_file(source + "/big.bin");
    run_result first = f.run({"--silent"});
    ASSERT_EQ(first.exit_code, 0) << first.error_output;
    std::string on_server = f.daemon.module_path + "/actual/big/big.bin";
    ASSERT_EQ(read_text_file(on_server).size(), size);

    write_random_file(source + "/big.bin", size);
    std::string new_version = read_text_file(source + "/big.bin");
    int stderr_fd = -1;
    int pid = start_quorvel(f.home, windows_run({}, shared_display().name, f.bridge.port), &stderr_fd);
    x_probe probe(shared_display().name);
    std::optional<x_window> window;
    bool transferring = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && transfer_under_way(f.daemon.module_path + "/actual/big", "big.bin");
    }, 120);
    if (!transferring)
        kill(pid, SIGKILL);
    ASSERT_TRUE(transferring);
    probe.request_close(window->id);
    // The window closes and the message box "User abort." (MessageBoxW, caption
    // "Quorvel") waits for its OK: closed as a user closes it.
    std::optional<x_window> box;
    bool boxed = wait_for([&] {
        box = probe.find_window("Quorvel");
        return box && box->id != window->id;
    }, 60);
    EXPECT_TRUE(boxed);
    if (boxed)
        probe.request_close(box->id);
    run_result r = wait_quorvel(pid, stderr_fd, 60);
    EXPECT_EQ(r.exit_code, 2) << r.error_output;

    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 0", "Errorcode: -3"}));
    EXPECT_EQ(log[log.size() - 2], "Exit message: User abort.");
    // The bridge's rsync was stopped with it, and the server keeps one whole version.
    EXPECT_TRUE(wait_for([&] { return !transfer_under_way(f.daemon.module_path + "/actual/big", "big.bin"); }, 30));
    std::string kept = read_text_file(on_server);
    EXPECT_TRUE(kept == old_version || kept == new_version) << "size " << kept.size();
}

TEST(WindowsCountdown, EscapeCancelsTheShutdownWithCodeThree)
{
    windows_fixture f;
    f.configure(f.server_defaults());
    int stderr_fd = -1;
    int pid = start_quorvel(f.home, windows_run({"--shutdown", "--silent"}, shared_display().name),
                            &stderr_fd);
    x_probe probe(shared_display().name);
    std::optional<x_window> window;
    bool counting = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && has_countdown_ink(probe.capture(window->id));
    }, 120);
    if (!counting)
        kill(pid, SIGKILL);
    ASSERT_TRUE(counting);
    // Wine takes keys for the window under the pointer; X focus is not forced on it.
    std::string id = std::to_string(window->id);
    std::string command = "DISPLAY=" + shared_display().name + " xdotool mousemove --window " + id +
                          " 300 300 keydown Escape sleep 0.6 keyup Escape";
    ASSERT_EQ(std::system(command.c_str()), 0);
    run_result r = wait_quorvel(pid, stderr_fd, 60);
    EXPECT_EQ(r.exit_code, 3) << r.error_output;
    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(log[log.size() - 2], "Exit message: Shutdown canceled by user.");
    EXPECT_TRUE(messages_matching(log, "Shutdown initiated").empty());
}

TEST(WindowsBadInput, DrivelessAndMissingPathsStartNoRsyncAndAMissingCommandEndsTheRun)
{
    windows_fixture f;
    f.configure(f.server_defaults() + "[dir0]\npath = relative\\dir\nlabel = relative\n" +
                "[dir1]\npath = " + windows_path(f.data + "/missing") + "\nlabel = missing\n");
    run_result r = f.run({"--silent"});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Trying directory: ").size(), 2u);
    EXPECT_TRUE(messages_matching(log, "Command: ").empty());
    EXPECT_TRUE(f.bridge.requests().empty());

    f.configure(f.server_defaults() + "[prerun]\ncmd0 = no-such-program-here.exe --now\n");
    r = f.run({"--silent"});
    // A command that cannot start asks whether to go on; silent, the answer is No.
    EXPECT_EQ(r.exit_code, 2) << r.error_output;
    log = windows_log_messages(f.home);
    EXPECT_EQ(log[log.size() - 2], "Exit message: User abort.");
}

// What a scheduled task runs: /silent /strict ends with 4 when a folder failed, so that
// Task Scheduler's "Last Run Result" shows it, and with 0 when every folder was backed up.
TEST(WindowsStrict, AFailedFolderEndsWithFourAndAGoodRunWithZero)
{
    windows_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string good = f.server_defaults() + "[dir0]\npath = " + windows_path(docs) + "\nlabel = docs\n";
    f.configure(good + "[dir1]\npath = " + windows_path(f.data + "/missing") + "\nlabel = missing\n");
    run_result r = f.run({"/silent", "/strict"});
    EXPECT_EQ(r.exit_code, 4) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 500"}));
    EXPECT_TRUE(messages_matching(log, "Exit message: ").empty());
    EXPECT_EQ(log.back(), "Application exit with errorcode 4");

    f.configure(good);
    r = f.run({"--SILENT", "--Strict"});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(windows_log_messages(f.home).back(), "Application exit with errorcode 0");
}

TEST(WindowsArguments, HelpVersionAndUnknownOptionsStartNothing)
{
    struct {
        std::vector<std::string> arguments;
        int code;
        std::string output_start;  // of standard output
        std::string error_start;   // of standard error
    } cases[] = {
        {{"/?"}, 0, "Usage: quorvel [--silent] [--shutdown] [--strict]\n", ""},
        {{"--HELP", "--shutdown"}, 0, "Usage: quorvel [--silent] [--shutdown] [--strict]\n", ""},
        {{"--version"}, 0, std::string("Quorvel ") + QUORVEL_RELEASE_VERSION + "\n", ""},
        {{"/bogus"}, 1, "", "quorvel: unknown option /bogus\n\nUsage: quorvel"},
        {{"--silent", "-n"}, 1, "", "quorvel: unknown option -n\n\nUsage: quorvel"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        temp_dir root;
        std::string home = root.path + "/home";
        lay_out_windows_home(home, {});
        run_options options = windows_run(c.arguments, shared_display().name);
        options.output_file = root.path + "/output.txt";
        run_result r = run_quorvel(home, options);
        std::string output = read_text_file(options.output_file);
        EXPECT_EQ(r.exit_code, c.code) << r.error_output;
        EXPECT_EQ(output.rfind(c.output_start, 0), 0u) << output;
        if (c.output_start.find("Quorvel ") == 0) {
            EXPECT_EQ(output, c.output_start);
        }
        if (c.error_start.empty()) {
            EXPECT_EQ(r.error_output, "");
        } else {
            EXPECT_EQ(r.error_output.rfind(c.error_start, 0), 0u) << r.error_output;
        }
        // Nothing of a run: no log folder.
        EXPECT_FALSE(path_exists(home + "/log"));
    }
}

namespace {

// A window manager on the suite's display for as long as the object lives.
struct window_manager {
    int pid = -1;
    explicit window_manager(const std::string& display)
    {
        run_options options;
        options.binary = "/usr/bin/openbox";
        options.display = display;
        options.standard_error = error_stream::closed;
        int no_stream = -1;
        pid = start_quorvel("/", options, &no_stream);
        // It has taken over once it names itself on the root window.
        std::string check = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null"
                            " | grep -q 'window id'";
        wait_for([&] { return std::system(check.c_str()) == 0; }, 30);
    }
    ~window_manager()
    {
        kill(pid, SIGTERM);
        wait_quorvel(pid, -1, 10);
    }
};

// Clicks into the window, as a user does before pressing a key: the window then has the
// focus, from the window manager or, without one, from Wine itself. The key follows a
// moment later, as a user's does, once the focus has moved.
void click_into(const std::string& display, unsigned long window)
{
    std::string command = "DISPLAY=" + display + " xdotool mousemove --window " +
                          std::to_string(window) + " 300 300 click 1 sleep 0.7";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void press(const std::string& display, const char* key)
{
    std::string command = "DISPLAY=" + display + " xdotool key " + key;
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// How many times each way of ending is tried; QUORVEL_FOCUS_RUNS asks for more.
int focus_runs()
{
    const char* runs = std::getenv("QUORVEL_FOCUS_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 2;
}

// Runs the program until the window waits for the user, clicks into it, presses the key
// and expects the process to end with the code (closing the box of a non-zero one), its
// last log line written.
void end_focused_run(windows_fixture& f, const std::vector<std::string>& arguments,
                     bool (*waiting)(const window_image&), const char* key, int expected_code)
{
    const std::string display = shared_display().name;
    int stderr_fd = -1;
    int pid = start_quorvel(f.home, windows_run(arguments, display, f.bridge.port), &stderr_fd);
    x_probe probe(display);
    std::optional<x_window> window;
    bool shown = wait_for([&] {
        window = probe.find_window("Quorvel");
        return window && waiting(probe.capture(window->id));
    }, 120);
    if (!shown)
        kill(pid, SIGKILL);
    ASSERT_TRUE(shown);
    click_into(display, window->id);
    // The window goes first: while it stays, the key has not reached the program. Under
    // Wine on a busy machine the first key after the click is now and then lost while the
    // window takes the focus (the window stays and the program goes on waiting); a user
    // then presses again, and so does the test, counting it.
    bool window_gone = false;
    for (int press_count = 1; press_count <= 3 && !window_gone; ++press_count) {
        if (press_count > 1)
            std::printf("[ figure ] %s: key %d pressed, the one before it did not arrive\n", key,
                        press_count);
        press(display, key);
        window_gone = wait_for([&] {
            std::optional<x_window> now = probe.find_window("Quorvel");
            return !now || now->id != window->id;
        }, 10);
    }
    if (!window_gone) {
        kill(pid, SIGKILL);
        wait_quorvel(pid, stderr_fd, 10);
    }
    ASSERT_TRUE(window_gone) << "none of three keys reached the window";
    if (expected_code != 0) {
        // The window closes and the box with the exit message waits for its OK: that the
        // box comes up at all shows the window's teardown returned.
        std::optional<x_window> box;
        bool boxed = wait_for([&] {
            box = probe.find_window("Quorvel");
            return box && box->id != window->id;
        }, 60);
        EXPECT_TRUE(boxed) << "no message box: the window's teardown did not return";
        if (boxed)
            probe.request_close(box->id);
    }
    run_result r = wait_quorvel(pid, stderr_fd, 60);
    // Window gone, process still there: the window's teardown hangs.
    ASSERT_FALSE(r.timed_out) << "the process did not end";
    EXPECT_EQ(r.exit_code, expected_code) << r.error_output;
    std::vector<std::string> log = windows_log_messages(f.home);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Application exit with errorcode " + std::to_string(expected_code));
}

bool waits_for_a_key(const window_image& image)
{
    return has_dark_pixels(image, 430, 438);
}

}  // namespace

// A focused window gets activation messages while the library hides it at the end; that
// once left the process waiting for ever, holding the home's lock. Every run here uses
// the same home, so a run left holding the lock fails the next one.
TEST(WindowsFocus, AKeyAndEscapeEndAFocusedWindowWithAndWithoutAWindowManager)
{
    windows_fixture f;
    f.configure(f.server_defaults());
    const int runs = focus_runs();
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        std::optional<window_manager> manager;
        if (managed)
            manager.emplace(shared_display().name);
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            end_focused_run(f, {}, waits_for_a_key, "space", 0);
            end_focused_run(f, {"--shutdown"}, has_countdown_ink, "Escape", 3);
        }
    }
}

namespace {

// The text as Notepad saves it as "Unicode": UTF-16 little-endian after its byte-order
// mark, lines ending in CR LF.
std::string notepad_unicode(const std::string& utf8)
{
    std::string bytes = "\xFF\xFE";
    std::size_t i = 0;
    auto put = [&](char16_t unit) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    };
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t code = c;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more > 0)
            code = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + more;
        if (code == '\n')
            put(u'\r');
        if (code >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(code));
        }
    }
    return bytes;
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(WindowsConfiguration, NotepadUnicodeAndWindowsVariablesBackUp)
{
    windows_fixture f;
    std::string docs = f.make_source("Dokumente ž", {{"a.txt", "alpha"}});
    std::string photos = f.make_source("photos", {{"p.jpg", "pixels"}});
    std::string text = f.server_defaults() +
                       "[dir0]\npath = " + windows_path(docs) + "\nlabel = dokumente ž\n" +
                       "[dir1]\npath = %Quorvel_Photos%\nlabel = photos\n" +
                       "[dir2]\npath = %QUORVEL_NOTHING_SUCH%\\x\nlabel = typo\n";
    write_bytes(f.home + "/config/" + wine_user() + "/config.txt", notepad_unicode(text));
    run_options options = windows_run({"--silent"}, shared_display().name, f.bridge.port);
    options.env["QUORVEL_PHOTOS"] = windows_path(photos);
    run_result r = run_quorvel(f.home, options);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/dokumente ž/a.txt"), "alpha");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/photos/p.jpg"), "pixels");
    std::vector<std::string> log = windows_log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 0", "Errorcode: 500"}));
    EXPECT_EQ(messages_matching(log, "Trying directory: %"),
              (std::vector<std::string>{"Trying directory: %QUORVEL_NOTHING_SUCH%\\x"}));
}

TEST(WindowsPaths, WholeDrivesTrailingBackslashesAndNamesWindowsWouldShorten)
{
    windows_fixture f;
    std::string drive = f.make_source("drive y", {{"top.txt", "top"}, {"sub/deep.txt", "deep"}});
    map_wine_drive('y', drive);
    f.configure(f.server_defaults() +
                "[dir0]\npath = Y:\\\nlabel = whole\n" +
                "[dir1]\npath = Y:\\sub\\\nlabel = sub\n" +
                "[dir2]\npath = " + windows_path(drive) + "\\sub.\nlabel = dotted\n" +
                // The reader trims blanks at a line's end; quotes keep them.
                "[dir3]\npath = \"" + windows_path(drive) + "\\sub \"\nlabel = blank\n");
    run_result r = f.run({"--silent"});
    map_wine_drive('y', "");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/whole/top.txt"), "top");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/whole/sub/deep.txt"), "deep");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/sub/deep.txt"), "deep");
    std::vector<std::string> log = windows_log_messages(f.home);
    // A name ending in a dot or a blank, which Windows drops, starts no rsync.
    EXPECT_EQ(messages_matching(log, "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 0", "Errorcode: 500",
                                        "Errorcode: 500"}));
    std::vector<std::string> commands = messages_matching(log, "Command: rsync.exe; Vars: ");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_NE(commands[0].find(" \"/cygdrive/y/\" "), std::string::npos) << commands[0];
    EXPECT_NE(commands[1].find(" \"/cygdrive/y/sub/\" "), std::string::npos) << commands[1];
}

// A shortcut or a scheduled task without "Start in" starts the program in another folder
// (C:\Windows\System32): the home is then the program's own folder. The program here also
// carries 4,096 bytes after its end, as a signature would, and still finds its logo.
TEST(WindowsHome, StartedElsewhereTheProgramsFolderIsTheHomeAndASignedCopyRuns)
{
    windows_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + windows_path(docs) + "\nlabel = docs\n");
    std::string program = f.home + "/quorvel.exe";
    fs::copy_file(QUORVEL_WINDOWS_BINARY, program);
    {
        std::ofstream signed_copy(program, std::ios::binary | std::ios::app);
        signed_copy << std::string(4096, '\x5A');
    }
    std::string elsewhere = f.root.path + "/elsewhere";
    fs::create_directories(elsewhere);

    run_options options = windows_run({"--silent"}, shared_display().name, f.bridge.port);
    options.arguments.front() = program;
    run_result r = run_quorvel(elsewhere, options);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(windows_log_messages(f.home).back(), "Application exit with errorcode 0");
    EXPECT_TRUE(entries_below(elsewhere).empty());

    // A current directory with a configuration of its own stays the home.
    std::string other_home = f.root.path + "/other home";
    lay_out_windows_home(other_home, {.config_text = f.server_defaults()});
    r = run_quorvel(other_home, options);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(windows_log_messages(other_home).back(), "Application exit with errorcode 0");
}

TEST(WindowsProgram, IconVersionManifestAndLogoAreResources)
{
    std::string command = "x86_64-w64-mingw32-objdump -p '" QUORVEL_WINDOWS_BINARY "'";
    std::string dump;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            dump.append(buffer, n);
        pclose(pipe);
    }
    std::size_t table = dump.find("The .rsrc Resource Directory section:");
    ASSERT_NE(table, std::string::npos);
    // The type table's entries: icons (3), the logo's plain data (10), the icon group
    // (14), the version information (16) and the manifest (24).
    for (const char* type : {"Entry: ID: 0x000003", "Entry: ID: 0x00000a", "Entry: ID: 0x00000e",
                             "Entry: ID: 0x000010", "Entry: ID: 0x000018"})
        EXPECT_NE(dump.find(type, table), std::string::npos) << type;
    EXPECT_NE(dump.find(": LOGO,", table), std::string::npos);
    // Nothing follows the last section: the file can carry a signature.
    // (An appended datafile ends in its mark "slh+" and its size.)
    std::string program = read_text_file(QUORVEL_WINDOWS_BINARY);
    ASSERT_GT(program.size(), 8u);
    EXPECT_NE(program.substr(program.size() - 8, 4), "slh+") << "a datafile after the end";
}

TEST(WindowsLogs, DatedRsyncLogsNotWrittenFor90DaysAreRemovedAtTheStart)
{
    windows_fixture f;
    f.configure(f.server_defaults());
    fs::create_directories(f.home + "/log");
    const std::string log = f.home + "/log/";
    for (const char* name : {"docs-2025-01-02.log", "docs-2026-03-01.log", "notes.log",
                             "docs-2025-01-03.log.txt"})
        write_bytes(log + name, "x");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 91);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::hours(24 * 89);
    fs::last_write_time(log + "docs-2025-01-02.log", old);
    fs::last_write_time(log + "notes.log", old);
    fs::last_write_time(log + "docs-2025-01-03.log.txt", old);
    fs::last_write_time(log + "docs-2026-03-01.log", recent);

    run_result r = f.run({"--silent"});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_FALSE(path_exists(log + "docs-2025-01-02.log"));
    for (const char* kept : {"docs-2026-03-01.log", "notes.log", "docs-2025-01-03.log.txt"})
        EXPECT_TRUE(path_exists(log + kept)) << kept;
    EXPECT_EQ(messages_matching(windows_log_messages(f.home), "Removed "),
              (std::vector<std::string>{"Removed 1 rsync logs not written for 90 days"}));
}

TEST(WindowsModes, CheckAndListPrintWhatTheyFindThroughRsyncExe)
{
    windows_fixture f;
    std::string docs = f.make_source("docs", {{"a b.txt", "current!"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + windows_path(docs) + "\nlabel = docs\n" +
                "[dir1]\npath = " + windows_path(docs) + "\nlable = other\n");
    fs::create_directories(f.daemon.module_path + "/actual/docs");
    write_text_file(f.daemon.module_path + "/actual/docs/a b.txt", "current!");
    fs::create_directories(f.daemon.module_path + "/backup/docs/2026-01-01_000000");
    write_text_file(f.daemon.module_path + "/backup/docs/2026-01-01_000000/a b.txt", "old");

    struct {
        std::vector<std::string> arguments;
        int code;
        std::string output;
    } cases[] = {
        {{"--check"}, 4,
         "config.txt:9: [dir1] label: missing or empty, so a run skips this directory\n"
         "config.txt:11: [dir1] lable: a key a directory section does not read; did you mean "
         "label?\n"
         "1 directory to back up, 2 problems.\n"},
        {{"/LIST"}, 0,
         "docs  backup@" + f.daemon.address +
             "::backup/actual/docs/  mirror present  1 dated copy\n  2026-01-01_000000\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        run_options options = windows_run(c.arguments, shared_display().name, f.bridge.port);
        options.output_file = f.root.path + "/output.txt";
        run_result r = run_quorvel(f.home, options);
        EXPECT_EQ(r.exit_code, c.code) << r.error_output;
        EXPECT_EQ(read_text_file(options.output_file), c.output);
        EXPECT_EQ(r.error_output, "");
    }

    run_options options = windows_run({"--list", "docs", "a b.txt"}, shared_display().name, f.bridge.port);
    options.output_file = f.root.path + "/versions.txt";
    run_result r = run_quorvel(f.home, options);
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    std::vector<std::string> lines = lines_of(read_text_file(options.output_file));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "docs: a b.txt  (backup@" + f.daemon.address + "::backup/actual/docs/a b.txt)");
    EXPECT_EQ(lines[1].rfind("current            8 bytes  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2026-01-01_000000  3 bytes  ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "2 versions");

    // Every listing went through rsync.exe with the password only in its environment, and
    // the modes wrote no log.
    std::vector<bridge_request> requests = f.bridge.requests();
    ASSERT_FALSE(requests.empty());
    for (const bridge_request& request : requests) {
        EXPECT_EQ(request.password, "s3cret-Pass");
        EXPECT_NE(request.command_line.find("--list-only --contimeout=10"), std::string::npos)
            << request.command_line;
        EXPECT_EQ(request.command_line.find("s3cret-Pass"), std::string::npos);
    }
    EXPECT_FALSE(path_exists(f.home + "/log"));
}

TEST(WindowsModes, VerifyAndRestorePrintWhatTheyDoThroughRsyncExe)
{
    windows_fixture f;
    std::string docs = f.make_source("docs", {{"a b.txt", "current!"}, {"caf\xC3\xA9.txt", "non-ASCII"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + windows_path(docs) + "\nlabel = docs\n");
    run_result backup = f.run({"--silent"});
    ASSERT_EQ(backup.exit_code, 0) << backup.error_output;

    struct mode_end {
        run_result run;
        std::string output;
    };
    auto run_mode = [&](const std::vector<std::string>& arguments) {
        run_options options = windows_run(arguments, shared_display().name, f.bridge.port);
        options.output_file = f.root.path + "/output.txt";
        run_result r = run_quorvel(f.home, options);
        return mode_end{r, read_text_file(options.output_file)};
    };
    mode_end same = run_mode({"--verify"});
    EXPECT_EQ(same.run.exit_code, 0) << same.run.error_output;
    EXPECT_EQ(same.output, "docs  identical (2 files)\n");

    write_text_file(docs + "/a b.txt", "changed here");
    mode_end differs = run_mode({"/VERIFY", "docs"});
    EXPECT_EQ(differs.run.exit_code, 4) << differs.run.error_output;
    EXPECT_EQ(differs.output, "docs  1 difference\n  changed here           \"a b.txt\"\n");

    // Into another folder, made for it: everything, as the mirror holds it.
    const std::string back = f.root.path + "/back";
    mode_end copied = run_mode({"--restore", "docs", "--to", windows_path(back)});
    EXPECT_EQ(copied.run.exit_code, 0) << copied.run.error_output << copied.output;
    EXPECT_EQ(read_text_file(back + "/a b.txt"), "current!");
    EXPECT_EQ(read_text_file(back + "/caf\xC3\xA9.txt"), "non-ASCII");
    std::vector<std::string> lines = split_lines(copied.output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "restoring caf\xC3\xA9.txt"), lines.end()) << copied.output;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Restored 2 files (17 bytes)."), lines.end())
        << copied.output;

    // In place: the file that differs is kept beside the one restored.
    mode_end in_place = run_mode({"--restore", "docs", "a b.txt"});
    EXPECT_EQ(in_place.run.exit_code, 0) << in_place.run.error_output << in_place.output;
    EXPECT_EQ(read_text_file(docs + "/a b.txt"), "current!");
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(docs))
        if (entry.path().filename().string().rfind("a b.txt.before-restore-", 0) == 0) {
            EXPECT_EQ(read_text_file(entry.path().string()), "changed here");
            ++kept;
        }
    EXPECT_EQ(kept, 1) << in_place.output;
    EXPECT_FALSE(path_exists(docs + "/.quorvel-restore-unfinished"));

    // Without a mirror nothing comes, and the folders the restore made are gone again.
    fs::remove_all(f.daemon.module_path + "/actual/docs");
    mode_end none = run_mode({"--restore", "docs", "--to", windows_path(f.root.path + "/new/deeper")});
    EXPECT_EQ(none.run.exit_code, 1) << none.output;
    EXPECT_NE(none.run.error_output.find("the server holds no copy of \"docs\""), std::string::npos)
        << none.run.error_output;
    EXPECT_FALSE(path_exists(f.root.path + "/new"));
    for (const bridge_request& request : f.bridge.requests())
        EXPECT_EQ(request.command_line.find("s3cret-Pass"), std::string::npos);
}
