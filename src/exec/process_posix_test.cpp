// The command runner on POSIX systems, with real child programs: exit codes, signals,
// the program search, arguments, the working directory and stopping a child's group.
#include "exec/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exec/command_line.h"
#include "exec/process.h"
#include "platform/app_log.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

void write_script(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0755))
{
    std::ofstream(path) << text;
    fs::permissions(path, perms);
}

// A child that writes each of its arguments on a line of args.txt in its working
// directory.
// Sets the flag from another thread as soon as the file exists (or after 30 s).
std::thread set_once_file_exists(std::atomic<bool>& flag, fs::path file)
{
    return std::thread([&flag, file] {
        for (int i = 0; i < 3000 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        flag.store(true);
    });
}

const char* args_script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n";

}  // namespace

class RunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quorvel-runner-test-" + std::to_string(getpid()));
        fs::create_directories(root / "work");
        dir = (root / "work").string();
        log_file = root / "quorvel.log";
        ASSERT_TRUE(open_app_log(log_file.string(), false));
        old_cwd = fs::current_path();
    }
    void TearDown() override
    {
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }

    // The log's messages after "Application start", without their timestamps.
    std::vector<std::string> logged()
    {
        std::vector<std::string> messages = logged_messages(log_file);
        messages.erase(messages.begin());
        return messages;
    }

    fs::path root;
    std::string dir;
    fs::path log_file;
    fs::path old_cwd;
    std::atomic<bool> clear{false};
    std::atomic<bool> set{true};
};

TEST_F(RunnerTest, ExitCodesPassThroughAndSignalsAreNamed)
{
    struct {
        std::string parameters;
        run_result result;
    } cases[] = {
        {"-c \"exit 0\"", exited_with(0)},
        {"-c \"exit 1\"", exited_with(1)},
        {"-c \"exit 255\"", exited_with(255)},
        {"-c \"kill -KILL $$\"", killed_by_signal(SIGKILL)},
        {"-c \"kill -TERM $$\"", killed_by_signal(SIGTERM)},
    };
    for (auto& c : cases)
        EXPECT_EQ(run_program("sh", c.parameters, dir, clear), c.result) << c.parameters;
    EXPECT_EQ(logged().front(), "Command: sh; Vars: -c \"exit 0\"; Dir: " + dir);
}

TEST_F(RunnerTest, ProgramsThatCannotStartGiveMinusOneAndAreLogged)
{
    write_script(root / "work" / "not-executable", "#!/bin/sh\nexit 0\n", fs::perms(0644));
    write_script(root / "work" / "no-interpreter-line", "exit 0\n");
    std::string missing_dir = (root / "missing").string();
    EXPECT_EQ(run_program("quorvel-no-such-program", std::nullopt, dir, clear),
              run_failed_to_start);
    EXPECT_EQ(run_program("not-executable", std::nullopt, dir, clear), run_failed_to_start);
    EXPECT_EQ(run_program(dir + "/not-executable", std::nullopt, dir, clear), run_failed_to_start);
    EXPECT_EQ(run_program("no-interpreter-line", std::nullopt, dir, clear), run_failed_to_start);
    EXPECT_EQ(run_program(dir, std::nullopt, dir, clear), run_failed_to_start);
    EXPECT_EQ(run_program("", std::nullopt, dir, clear), run_failed_to_start);
    EXPECT_EQ(run_program("sh", "-c \"exit 0\"", missing_dir, clear), run_failed_to_start);
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "Command: quorvel-no-such-program; Vars: (null); Dir: " + dir,
                            "Command: not-executable; Vars: (null); Dir: " + dir,
                            "Command: " + dir + "/not-executable; Vars: (null); Dir: " + dir,
                            "Command: no-interpreter-line; Vars: (null); Dir: " + dir,
                            "Command: " + dir + "; Vars: (null); Dir: " + dir,
                            "Command: ; Vars: (null); Dir: " + dir,
                            "Command: sh; Vars: -c \"exit 0\"; Dir: " + missing_dir,
                        }));
}

TEST_F(RunnerTest, BareNamePresentInTheWorkingDirectoryIsThatProgramRunnableOrNot)
{
    write_script(root / "work" / "true", "#!/bin/sh\nexit 7\n");
    fs::create_directories(root / "other");
    EXPECT_EQ(run_program("true", std::nullopt, dir, clear), exited_with(7));
    EXPECT_EQ(run_program("true", std::nullopt, (root / "other").string(), clear), exited_with(0));
    // A relative path with a separator counts from the working directory too.
    EXPECT_EQ(run_program("./true", std::nullopt, dir, clear), exited_with(7));
    EXPECT_EQ(run_program("work/true", std::nullopt, root.string(), clear), exited_with(7));
    // Present but not executable, or a directory, or a dangling link: still the file
    // meant, so the start fails rather than running the "true" found on PATH.
    fs::create_directories(root / "shadowed");
    write_script(root / "shadowed" / "true", "#!/bin/sh\nexit 7\n", fs::perms(0644));
    fs::create_directories(root / "shadowed" / "false");
    fs::create_symlink(root / "nowhere", root / "shadowed" / "sh");
    const std::string shadowed = (root / "shadowed").string();
    EXPECT_EQ(run_program("true", std::nullopt, shadowed, clear), run_failed_to_start);
    EXPECT_EQ(run_program("false", std::nullopt, shadowed, clear), run_failed_to_start);
    EXPECT_EQ(run_program("sh", "-c \"exit 0\"", shadowed, clear), run_failed_to_start);
}

TEST_F(RunnerTest, ChildSeesItsDirectoryEnvironmentNullStreamsAndOwnGroup)
{
    write_script(root / "work" / "probe",
                 "#!/bin/sh\n"
                 "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
                 "{ pwd; printf '%s\\n' \"$QUORVEL_RUNNER_TEST\" \"$in\" \"$out\";\n"
                 "  cut -d' ' -f1,5 /proc/$$/stat; } > probe.txt\n");
    setenv("QUORVEL_RUNNER_TEST", "value seen", 1);
    EXPECT_EQ(run_program("probe", std::nullopt, dir, clear), exited_with(0));
    unsetenv("QUORVEL_RUNNER_TEST");
    std::istringstream lines(read_text(root / "work" / "probe.txt"));
    std::string cwd, value, in, out, ids;
    std::getline(lines, cwd);
    std::getline(lines, value);
    std::getline(lines, in);
    std::getline(lines, out);
    std::getline(lines, ids);
    EXPECT_EQ(fs::path(cwd), fs::canonical(dir));
    EXPECT_EQ(value, "value seen");
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(out, "/dev/null");
    std::istringstream pid_and_group(ids);
    std::string pid, group;
    pid_and_group >> pid >> group;
    EXPECT_EQ(pid, group);
}

TEST_F(RunnerTest, QuotedArgumentsReachTheChildIntact)
{
    write_script(root / "work" / "args", args_script);
    std::string long_argument(4093, 'x');
    struct {
        std::string parameters;
        std::string lines;
    } cases[] = {
        {"-a --log-file=\"/log/my dir-2009-01-01.log\" \"/home/ann/My Files/\" "
         "ann@host::share/actual/lbl/",
         "-a\n--log-file=/log/my dir-2009-01-01.log\n/home/ann/My Files/\n"
         "ann@host::share/actual/lbl/\n"},
        {"\"say \\\"hi\\\"\" '$HOME' *  \"\" \"unclosed  tail",
         "say \"hi\"\n'$HOME'\n*\n\nunclosed  tail\n"},
        // 4095 bytes of parameter text.
        {"\"" + long_argument + "\"", long_argument + "\n"},
    };
    ASSERT_EQ(cases[2].parameters.size(), 4095u);
    for (auto& c : cases) {
        EXPECT_EQ(run_program("args", c.parameters, dir, clear), exited_with(0));
        EXPECT_EQ(read_text(root / "work" / "args.txt"), c.lines);
    }
    // The log keeps the first 4095 bytes of the message.
    EXPECT_EQ(logged().back().size(), 4095u);
}

TEST_F(RunnerTest, AbortKillsAChildStillRunningAfterTheFirstSliceWithItsChildren)
{
    // Orphaned grandchildren come to this process, so their end can be collected.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    auto start = std::chrono::steady_clock::now();
    std::atomic<bool> abort_flag{false};
    std::thread closer = set_once_file_exists(abort_flag, root / "work" / "grandchild.pid");
    run_result result = run_program(
        "sh", "-c \"sleep 30 & echo $! > grandchild.tmp; mv grandchild.tmp grandchild.pid; sleep 30\"",
        dir, abort_flag);
    closer.join();
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, run_aborted);
    EXPECT_LT(elapsed, std::chrono::seconds(5));

    pid_t grandchild = std::stoi(read_text(root / "work" / "grandchild.pid"));
    int status = 0;
    pid_t collected = 0;
    for (int i = 0; i < 500 && collected == 0; ++i) {
        collected = waitpid(grandchild, &status, WNOHANG);
        if (collected == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (collected == grandchild) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
        // Not handed to this process (under load the kernel may reap it elsewhere): it
        // must be gone, or dead and waiting to be reaped.
        std::string stat = read_text("/proc/" + std::to_string(grandchild) + "/stat");
        std::size_t state = stat.rfind(") ");
        EXPECT_TRUE(stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z')) << stat;
    }
}

TEST_F(RunnerTest, WhileRunningIsCalledAtLeastOnceASecondOnlyWhileTheChildRuns)
{
    // The child ends once it has seen the third call, so no call can follow its end.
    std::vector<std::chrono::steady_clock::time_point> calls;
    const fs::path seen = root / "work" / "calls";
    auto tick = [&] {
        calls.push_back(std::chrono::steady_clock::now());
        std::ofstream(seen) << calls.size();
    };
    auto start = std::chrono::steady_clock::now();
    run_result result = run_program(
        "sh", "-c \"until [ \\\"$(cat calls 2>/dev/null)\\\" = 3 ]; do sleep 0.05; done; exit 4\"", dir,
        clear, tick);
    EXPECT_EQ(result, exited_with(4));
    ASSERT_GE(calls.size(), 3u);
    auto previous = start;
    for (auto call : calls) {
        // 750 ms slices; a generous bound, since the machine may be loaded.
        EXPECT_LT(call - previous, std::chrono::seconds(5));
        std::printf("tick after %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(call - previous).count()));
        previous = call;
    }
    // With the abort flag set the child is killed instead, and nothing is called.
    calls.clear();
    EXPECT_EQ(run_program("sh", "-c \"sleep 30\"", dir, set, tick), run_aborted);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RunnerTest, ChildEndingWithinTheFirstSliceKeepsItsCodeWhenAbortIsSet)
{
    std::atomic<bool> abort_flag{false};
    std::thread closer = set_once_file_exists(abort_flag, root / "work" / "started");
    EXPECT_EQ(run_program("sh", "-c \"touch started; sleep 0.2; exit 5\"", dir, abort_flag),
              exited_with(5));
    closer.join();
}

TEST_F(RunnerTest, NothingStartsOnceAbortIsSet)
{
    write_script(root / "work" / "args", args_script);
    fs::current_path(dir);
    EXPECT_EQ(run_program("args", "x", dir, set), run_aborted);
    EXPECT_EQ(run_program_in_current_dir("args", "x", set), run_aborted);
    EXPECT_EQ(run_command_line("args x", set), run_aborted);
    EXPECT_EQ(run_command_line("\"unclosed", set), run_aborted);
    EXPECT_FALSE(fs::exists(root / "work" / "args.txt"));
    EXPECT_TRUE(logged().empty());
}

// A command line runs in the current directory: its program is the first word, up to
// the first blank only, or a double-quoted path, which may hold blanks.
TEST_F(RunnerTest, CommandLinesSplitAtTheFirstBlankOrAfterAQuotedProgram)
{
    fs::create_directories(root / "work" / "my tools");
    write_script(root / "work" / "args", args_script);
    write_script(root / "work" / "my tools" / "args", args_script);
    fs::current_path(dir);
    struct {
        std::string line;
        run_result result;
        std::optional<std::string> arguments;  // as the child wrote them; none: nothing ran
        std::string logged;
    } cases[] = {
        {"   args  a \"b c\"", exited_with(0), "a\nb c\n", "Command: args; Vars:  a \"b c\""},
        {"args", exited_with(0), "", "Command: args; Vars: (null)"},
        {"sh\t-c \"exit 3\"", run_failed_to_start, std::nullopt, "Command: sh\t-c; Vars: \"exit 3\""},
        {"\"my tools/args\" --all \"b c\"", exited_with(0), "--all\nb c\n",
         "Command: my tools/args; Vars: --all \"b c\""},
        // Without its closing quote, or with nothing but the quote: a start that failed.
        {"\"my tools/args --all", run_failed_to_start, std::nullopt,
         "Command: \"my tools/args --all; Vars: (null)"},
        {"\"", run_failed_to_start, std::nullopt, "Command: \"; Vars: (null)"},
    };
    std::vector<std::string> expected_log;
    for (const auto& c : cases) {
        fs::remove(root / "work" / "args.txt");
        EXPECT_EQ(run_command_line(c.line, clear), c.result) << c.line;
        if (c.arguments)
            EXPECT_EQ(read_text(root / "work" / "args.txt"), *c.arguments) << c.line;
        else
            EXPECT_FALSE(fs::exists(root / "work" / "args.txt")) << c.line;
        expected_log.push_back(c.logged + "; Dir: " + dir);
    }
    EXPECT_EQ(logged(), expected_log);
}

TEST_F(RunnerTest, CommandLineWithoutAWordStartsNothingAndLogsNothing)
{
    EXPECT_EQ(run_command_line("", clear), run_no_program);
    EXPECT_EQ(run_command_line("    ", set), run_no_program);
    EXPECT_TRUE(logged().empty());
}

TEST_F(RunnerTest, CommandLineLongerThan4095BytesIsRefusedNotCut)
{
    std::string program = (root / "exit-with").string();
    write_script(program, "#!/bin/sh\nexit $1\n");
    // "<program> 7 xxx...": cut anywhere after the 7, it would still run and give 7.
    std::string fits = program + " 7 ";
    fits.append(max_command_line_bytes - fits.size(), 'x');
    ASSERT_EQ(fits.size(), 4095u);
    EXPECT_EQ(run_command_line(fits, clear), exited_with(7));
    EXPECT_EQ(run_command_line(fits + "x", clear), run_failed_to_start);
    EXPECT_EQ(logged().back().rfind("Command: " + program + "; Vars: 7 xxx", 0), 0u);
}

TEST_F(RunnerTest, ProgramWordLongerThan260BytesIsRefused)
{
    // Two programs that exist: one whose absolute path is 260 bytes, one of 261.
    fs::path folder = root / "work" / std::string(100, 'a') / std::string(100, 'b');
    fs::create_directories(folder);
    std::size_t name_size = 260 - folder.string().size() - 1;
    std::string fits = (folder / std::string(name_size, 'p')).string();
    std::string too_long = (folder / std::string(name_size + 1, 'p')).string();
    write_script(fits, "#!/bin/sh\nexit 9\n");
    write_script(too_long, "#!/bin/sh\nexit 9\n");
    ASSERT_EQ(fits.size(), 260u);
    EXPECT_EQ(run_command_line(fits + " x", clear), exited_with(9));
    EXPECT_EQ(run_command_line(too_long + " x", clear), run_failed_to_start);
    EXPECT_EQ(logged().back(),
              "Command: " + too_long + "; Vars: x; Dir: " + fs::current_path().string());
}

TEST_F(RunnerTest, CapturedChildHandsOverItsOutputAndErrorOutputWhateverTheirSize)
{
    // Two megabytes, more than any pipe holds: a child that writes it must not wait for
    // a reader.
    write_script(root / "work" / "talk",
                 "#!/bin/sh\nprintf 'line one\\nCaf\\303\\251 \\342\\230\\203\\n'\n"
                 "head -c 2097152 /dev/zero | tr '\\0' x\n"
                 "echo 'rsync: went wrong' >&2\nexit 23\n");
    captured_output captured;
    std::string streamed;
    EXPECT_EQ(run_program_capturing("talk", std::nullopt, dir, clear, captured,
                                    [&](const std::string& piece) { streamed += piece; }),
              exited_with(23));
    ASSERT_EQ(captured.output.size(), 19u + 2097152u);
    EXPECT_EQ(captured.output.substr(0, 19), "line one\nCaf\xC3\xA9 \xE2\x98\x83\n");
    EXPECT_EQ(captured.errors, "rsync: went wrong\n");
    EXPECT_FALSE(captured.cut);
    EXPECT_EQ(streamed, captured.output);
    // No file of the capture is left in the temporary folder.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("quorvel-output-", 0), std::string::npos);
}

TEST_F(RunnerTest, CapturedChildIsStoppedByAbortAndStartsNothingOnceSet)
{
    std::atomic<bool> abort_flag{false};
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort_flag.store(true);
    });
    captured_output captured;
    run_result result = run_program_capturing("sh", "-c \"echo started; sleep 30\"", dir, abort_flag,
                                              captured);
    closer.join();
    EXPECT_EQ(result, run_aborted);
    EXPECT_EQ(captured.output, "started\n");
    EXPECT_EQ(run_program_capturing("sh", "-c \"echo again\"", dir, abort_flag, captured),
              run_aborted);
    EXPECT_TRUE(captured.output.empty());
}

// The room the capture's files of this process take on disk now.
std::uintmax_t capture_room()
{
    std::uintmax_t room = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        fs::path target = fs::read_symlink(entry.path(), error);
        struct stat info {};
        if (!error && target.filename().string().rfind("quorvel-output-", 0) == 0 &&
            stat(entry.path().c_str(), &info) == 0)
            room += static_cast<std::uintmax_t>(info.st_blocks) * 512;
    }
    return room;
}

TEST_F(RunnerTest, WatchedChildHandsOnTheEndOfItsOutputInLittleRoomAndItsErrorsToOurs)
{
    // A child that reports its progress as rsync does, after megabytes of other output,
    // with a warning on its error output between.
    write_script(root / "work" / "progress",
                 "#!/bin/sh\nhead -c 6000000 /dev/zero | tr '\\000' x\necho 'rsync: careful' >&2\n"
                 "for i in 1 2 3; do printf '\\rstep %s' $i; sleep 0.8; done\n");
    // Our standard error goes to a file for the time of the run.
    fs::path errors = root / "errors";
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, 2);
    std::vector<std::string> ends;
    std::uintmax_t most_room = 0;
    run_result result = run_program_watching_output(
        "progress", std::nullopt, dir, clear, [&](const std::string& end) {
            ends.push_back(end);
            most_room = std::max(most_room, capture_room());
        });
    dup2(saved, 2);
    close(saved);
    close(file);

    EXPECT_EQ(result, exited_with(0));
    ASSERT_FALSE(ends.empty());
    bool saw_step = false;
    for (const std::string& end : ends) {
        EXPECT_LE(end.size(), watched_output_bytes);
        saw_step = saw_step || end.find("\rstep ") != std::string::npos;
    }
    EXPECT_TRUE(saw_step) << ::testing::PrintToString(ends);
    // Six megabytes written; about the last one keeps its room.
    EXPECT_LT(most_room, 2u << 20);
    EXPECT_EQ(read_text(errors), "rsync: careful\n");
}

TEST_F(RunnerTest, ProgramCanStartFindsWhatAStartWouldFind)
{
    write_script(root / "work" / "runnable", "#!/bin/sh\nexit 0\n");
    write_script(root / "work" / "not-runnable", "#!/bin/sh\nexit 0\n", fs::perms(0644));
    fs::create_directories(root / "work" / "a-folder");
    struct {
        std::string program;
        bool can_start;
    } cases[] = {
        {"runnable", true},
        {"./runnable", true},
        {(root / "work" / "runnable").string(), true},
        {"sh", true},  // found on PATH
        {"not-runnable", false},
        {"a-folder", false},
        {"quorvel-no-such-program", false},
        {"/no/such/path/program", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(program_can_start(c.program, dir), c.can_start) << c.program;
}
