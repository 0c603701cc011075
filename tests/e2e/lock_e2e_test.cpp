// One run at a time per home directory, and distinct backup stamps for runs that follow
// each other within one second, with the real program against a real rsync daemon.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "backup_fixture.h"

namespace fs = std::filesystem;

namespace {

const char* const busy_message =
    "Another Quorvel run is already working in this home directory!\n"
    "This run ends without starting anything.\nHome: ";

// A pre-run command that notes each start in started.txt and, on the home's first run
// only, waits until the test creates "release". It leaves its process id in gate.pid.
const char* const gate_script =
    "#!/bin/sh\necho $$ > gate.pid\necho started >> started.txt\n"
    "if [ \"$(wc -l < started.txt)\" -eq 1 ]; then\n"
    "  while [ ! -e release ]; do sleep 0.05; done\nfi\n";

struct gated_home {
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});

    gated_home()
    {
        write_script(f.home + "/gate.sh", gate_script);
        f.configure(f.server_defaults() + "[prerun]\ncmd0 = gate.sh\n[dir0]\npath = " + docs +
                    "\nlabel = docs\n");
    }
    int starts()
    {
        std::string text = read_or_empty("started.txt");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    std::string read_or_empty(const std::string& name)
    {
        return path_exists(f.home + "/" + name) ? read_text_file(f.home + "/" + name) : std::string();
    }
    void release() { write_text_file(f.home + "/release", ""); }
};

bool process_alive(int pid)
{
    return pid > 0 && kill(pid, 0) == 0;
}

}  // namespace

TEST(Lock, SecondRunInTheSameHomeEndsAtOnceAndTheFirstCompletes)
{
    gated_home h;
    started_program first(h.f.home, {.arguments = {"--silent"}, .display = shared_display().name});
    ASSERT_TRUE(wait_for([&] { return h.starts() == 1; })) << "the first run's pre-run command";

    // Not silent: the message also goes to the dialog (a recording stand-in).
    std::string stand_in = h.f.root.path + "/stand-in";
    fs::create_directories(stand_in);
    write_script(stand_in + "/zenity", "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done >> \"" +
                                           stand_in + "/calls.txt\"\n");
    auto began = std::chrono::steady_clock::now();
    run_result second = run_quorvel(h.f.home, {.display = shared_display().name,
                                               .path_prefix = stand_in, .timeout_seconds = 30});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("second run refused after %.3f s\n", seconds);

    EXPECT_EQ(second.exit_code, 1) << second.error_output;
    EXPECT_LT(seconds, 5.0);
    std::string message = busy_message + h.f.home;
    EXPECT_NE(second.error_output.find(message), std::string::npos) << second.error_output;
    EXPECT_NE(read_text_file(stand_in + "/calls.txt").find(message), std::string::npos);
    auto log = log_messages(h.f.home);
    EXPECT_EQ(messages_matching(log, "Exit message: Another Quorvel run").size(), 1u);
    EXPECT_EQ(messages_matching(log, "Application exit with errorcode 1").size(), 1u);
    // It started no command and no rsync.
    EXPECT_EQ(h.starts(), 1);
    EXPECT_TRUE(messages_matching(log, "Trying directory: ").empty());

    // Another home is not held by this one.
    temp_dir other;
    lay_out_home(other.path, {});
    run_result elsewhere = run_quorvel(other.path, {.arguments = {"--silent"},
                                                    .display = shared_display().name});
    EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.error_output;

    h.release();
    run_result done = first.finish();
    EXPECT_EQ(done.exit_code, 0) << done.error_output;
    EXPECT_EQ(read_text_file(h.f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(messages_matching(log_messages(h.f.home), "Errorcode: "),
              std::vector<std::string>{"Errorcode: 0"});
}

TEST(Lock, RunAfterAKilledRunStartsNormally)
{
    gated_home h;
    started_program first(h.f.home, {.arguments = {"--silent"}, .display = shared_display().name});
    ASSERT_TRUE(wait_for([&] { return h.starts() == 1; }));
    int gate_pid = std::atoi(h.read_or_empty("gate.pid").c_str());
    kill(first.pid, SIGKILL);
    run_result killed = first.finish();
    EXPECT_EQ(killed.exit_code, 128 + SIGKILL);

    // The killed run's pre-run command lives on in its own process group, and the lock
    // file stays behind with the killed run's start time: neither holds the home.
    EXPECT_TRUE(process_alive(gate_pid));
    EXPECT_TRUE(path_exists(h.f.home + "/log/quorvel.lock"));
    run_result next = h.f.run_silent();
    EXPECT_EQ(next.exit_code, 0) << next.error_output;
    EXPECT_EQ(h.starts(), 2);
    EXPECT_EQ(read_text_file(h.f.daemon.module_path + "/actual/docs/a.txt"), "alpha");

    h.release();
    EXPECT_TRUE(wait_for([&] { return !process_alive(gate_pid); }));
}

TEST(Lock, RunsBackToBackKeepEveryReplacedVersionInAFolderOfTheirOwn)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "version 0"}});
    fs::create_directories(f.daemon.module_path + "/actual/docs");
    write_text_file(f.daemon.module_path + "/actual/docs/a.txt", "first version");
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = true\n");

    auto began = std::chrono::steady_clock::now();
    for (int run = 1; run <= 3; ++run) {
        // Each version is longer, so rsync sees the change within one second.
        write_text_file(docs + "/a.txt", "version " + std::string(run, '0' + run));
        run_result r = f.run_silent();
        ASSERT_EQ(r.exit_code, 0) << r.error_output;
    }
    std::printf("three runs took %.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());

    std::string kept = f.daemon.module_path + "/backup/docs";
    std::vector<std::string> stamps;
    for (auto& name : entries_below(kept))
        if (name.find('/') == std::string::npos)
            stamps.push_back(name);
    ASSERT_EQ(stamps.size(), 3u) << ::testing::PrintToString(entries_below(kept));
    EXPECT_EQ(read_text_file(kept + "/" + stamps[0] + "/a.txt"), "first version");
    EXPECT_EQ(read_text_file(kept + "/" + stamps[1] + "/a.txt"), "version 1");
    EXPECT_EQ(read_text_file(kept + "/" + stamps[2] + "/a.txt"), "version 22");
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "version 333");
}
