// Nothing of a run outlives it: a Quorvel killed outright leaves no child running, and a
// display that goes away under a run is a stop like any other, at every phase.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"

namespace fs = std::filesystem;

namespace {

// A home whose rsync sends at about 2 MB a second, and a directory holding a file that
// takes it half a minute: a transfer that is surely under way whenever the test acts. The
// dialog and power-off programs are stand-ins that record their calls; a question's
// stand-in waits until it is ended, as a dialog nobody answers does.
struct slow_home {
    backup_fixture f;
    std::string stand_ins = f.root.path + "/stand-ins";
    std::string big = f.make_source("big", {});
    std::string small = f.make_source("small", {{"a.txt", "alpha"}});

    slow_home()
    {
        write_random_file(big + "/big.bin", 64u << 20);
        fs::remove(f.home + "/bin/rsync");
        write_script(f.home + "/bin/rsync", "#!/bin/sh\nexec /usr/bin/rsync --bwlimit=2000 \"$@\"\n");
        fs::create_directories(stand_ins);
        write_script(stand_ins + "/zenity",
                     "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n"
                     "case \"$1\" in --question) exec sleep 60;; esac\n");
        write_script(stand_ins + "/shutdown", "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n");
    }

    run_options options(const std::string& display, std::vector<std::string> arguments = {})
    {
        return {.arguments = std::move(arguments), .display = display,
                .env = {{"PATH", stand_ins + ":/usr/bin:/bin"}}};
    }

    std::string zenity_calls() { return read_text_file(stand_ins + "/zenity.calls"); }

    // The configuration text with BIG and SMALL standing for the two directories.
    std::string with_paths(std::string config)
    {
        for (auto [name, path] : {std::pair{"BIG", big}, std::pair{"SMALL", small}})
            if (std::size_t at = config.find(name); at != std::string::npos)
                config.replace(at, std::string(name).size(), path);
        return config;
    }
};

std::optional<int> child_of(int pid, const std::string& command_start)
{
    for (auto& [child, view] : processes())
        if (view.parent == pid && view.state != 'Z' && view.command_line.rfind(command_start, 0) == 0)
            return child;
    return std::nullopt;
}

// A process that has ended but is not yet collected (a zombie) no longer runs.
bool alive(int pid)
{
    std::map<int, process_view> all = processes();
    auto found = all.find(pid);
    return found != all.end() && found->second.state != 'Z';
}

std::vector<std::string> last_log_lines(const std::string& home, std::size_t count)
{
    std::vector<std::string> log = log_messages(home);
    if (log.size() < count)
        return log;
    return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(count), log.end());
}

}  // namespace

// Whatever the run was waiting for (rsync, a pre-run command, a question's dialog), a
// SIGKILL of Quorvel ends it within a moment, and the next run finds the home free.
TEST(Leftovers, QuorvelKilledOutrightLeavesNoChildRunning)
{
    struct waiting_for {
        const char* name;
        std::string config;  // after the [default] section
        std::string child;   // the start of the waited-for child's command line
    };
    const waiting_for cases[] = {
        {"rsync mid-transfer", "[dir0]\npath = BIG\nlabel = big\n", "/usr/bin/rsync "},
        {"a pre-run command", "[prerun]\ncmd0 = sleep 60\n", "sleep 60"},
        // The question's stand-in becomes "sleep 60" once it is asked.
        {"the question after a failed command", "[prerun]\ncmd0 = no-such-program\n",
         "sleep 60"},
    };
    for (const waiting_for& c : cases) {
        SCOPED_TRACE(c.name);
        slow_home h;
        h.f.configure(h.f.server_defaults() + h.with_paths(c.config));
        started_program program(h.f.home, h.options(shared_display().name));
        std::optional<int> child;
        ASSERT_TRUE(wait_for([&] { return (child = child_of(program.pid, c.child)).has_value(); }, 60));
        kill(program.pid, SIGKILL);
        auto killed_at = std::chrono::steady_clock::now();
        run_result r = program.finish();
        EXPECT_EQ(r.exit_code, 128 + SIGKILL);

        bool gone = wait_for([&] { return !alive(*child); }, 2);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed_at).count();
        ASSERT_TRUE(gone) << c.child << " still runs";
        std::printf("%s: child gone %.3f s after the kill\n", c.name, seconds);
        EXPECT_EQ(live_processes_mentioning(h.f.home), std::vector<int>{});

        // The home is free again: the next run starts and ends on its own.
        h.f.configure(h.f.server_defaults());
        run_result next = h.f.run_silent();
        EXPECT_EQ(next.exit_code, 0) << next.error_output;
    }
}

// The display going away is a stop: whatever the run was doing ends as a stop there
// ends, through the exit routine, with its log lines and nothing left running.
TEST(Leftovers, DisplayLostIsAStopAtEveryPhase)
{
    struct phase {
        const char* name;
        std::string config;  // after the [default] section
        std::vector<std::string> arguments;
        std::function<bool(slow_home&, int pid)> reached;
        int code;
        std::vector<std::string> log_tail;
    };
    auto rsync_running = [](slow_home&, int pid) { return child_of(pid, "/usr/bin/rsync ").has_value(); };
    auto prompt_shown = [](slow_home& h, int) {
        std::vector<std::string> log = log_messages(h.f.home);
        return !log.empty() && log.back() == "Finished. 1 succeeded, 0 failed.";
    };
    const phase phases[] = {
        {"rsync mid-transfer", "[dir0]\npath = BIG\nlabel = big\n[postrun]\ncmd0 = touch postrun-ran\n",
         {}, rsync_running, 2,
         {"Errorcode: -3", "Finished. 0 succeeded, 1 failed.",
          "dir0 \"big\" BIG: Stopped (-3)", "Exit message: User abort.",
          "Application exit with errorcode 2"}},
        // The question's dialog is closed by the stop, and no other opens.
        {"the question after a failed command", "[prerun]\ncmd0 = no-such-program\n", {},
         [](slow_home&, int pid) { return child_of(pid, "sleep 60").has_value(); }, 2,
         {"Errorcode: -1", "Exit message: User abort.", "Application exit with errorcode 2"}},
        {"the final wait", "[dir0]\npath = SMALL\nlabel = small\n", {}, prompt_shown, 0,
         {"Finished. 1 succeeded, 0 failed.", "Application exit with errorcode 0"}},
        {"the countdown", "[dir0]\npath = SMALL\nlabel = small\n", {"--shutdown"}, prompt_shown, 3,
         {"Exit message: Shutdown canceled by user.", "Application exit with errorcode 3"}},
    };
    for (const phase& p : phases) {
        SCOPED_TRACE(p.name);
        slow_home h;
        h.f.configure(h.f.server_defaults() + h.with_paths(p.config));

        virtual_display display;
        started_program program(h.f.home, h.options(display.name, p.arguments));
        ASSERT_TRUE(wait_for([&] { return p.reached(h, program.pid); }, 60));
        // The final wait and the countdown begin a moment after the last log line.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto lost_at = std::chrono::steady_clock::now();
        kill(display.pid, SIGKILL);
        waitpid(display.pid, nullptr, 0);
        display.pid = -1;

        run_result r = program.finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lost_at).count();
        std::printf("%s: run ended %.3f s after the display went away\n", p.name, seconds);
        EXPECT_EQ(r.exit_code, p.code) << r.error_output;
        std::vector<std::string> log_tail;
        for (const std::string& line : p.log_tail)
            log_tail.push_back(h.with_paths(line));
        EXPECT_EQ(last_log_lines(h.f.home, log_tail.size()), log_tail);
        EXPECT_TRUE(log_lines_well_formed(h.f.home));
        EXPECT_FALSE(path_exists(h.f.home + "/postrun-ran"));
        EXPECT_FALSE(path_exists(h.stand_ins + "/shutdown.calls"));
        // Nobody looks at a dialog on a display that went away.
        EXPECT_EQ(h.zenity_calls().find("--error"), std::string::npos) << h.zenity_calls();
        EXPECT_TRUE(wait_for([&] { return live_processes_mentioning(h.f.home).empty(); }, 2));
        if (p.code == 2) {
            EXPECT_NE(r.error_output.find("User abort.\n"), std::string::npos) << r.error_output;
        }
    }
}
