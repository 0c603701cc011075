// The command runner on Windows, with a real child program (quorvel_test_child.exe,
// beside this test program, which runs in its own directory).
#include "exec/runner.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/app_log.h"
#include "platform/environment.h"

namespace fs = std::filesystem;

namespace {

// The test program runs in its own directory beside the child program; if that directory cannot be
// read, "." is used instead.
std::string test_dir()
{
    return get_current_dir_utf8().value_or(".");
}

std::vector<std::string> report_lines(const fs::path& file)
{
    // Binary mode keeps the bytes as the child wrote them, and getline splits only at "\n".
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

fs::path utf8_path(const std::string& text)
{
    // Built from a u8string so that the text is read as UTF-8, not in the narrow code page of
    // Windows.
    return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

TEST(WindowsRunner, ReturnsTheChildsExitCode)
{
    std::atomic<bool> abort_flag{false};
    // Each parameter is the status the child is asked to exit with.
    struct { const char* parameters; std::uint32_t status; } cases[] = {
        {"0", 0}, {"13", 13}, {"31", 31}, {"127", 127}, {"255", 255},
        {"0xC0000005", 0xC0000005u},  // an exit status from 0x80000000 up keeps all its bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_program(TEST_CHILD_PROGRAM, std::string(c.parameters), test_dir(), abort_flag),
                  exited_with(c.status))
            << c.parameters;
}

TEST(WindowsRunner, ProgramThatCannotStartGivesMinusOne)
{
    std::atomic<bool> abort_flag{false};
    // No such program is in the test directory, so the start fails before any child runs.
    EXPECT_EQ(run_program("no-such-program-here.exe", std::nullopt, test_dir(), abort_flag),
              run_failed_to_start);
    // A line of spaces splits into no word, so the runner returns before trying any start.
    EXPECT_EQ(run_command_line("   ", abort_flag), run_no_program);
}

TEST(WindowsRunner, ChildGetsDirectoryParametersAndEnvironment)
{
    // The space and the non-ASCII letters check that the directory reaches the child unchanged.
    fs::path work = fs::temp_directory_path() / utf8_path("quorvel runner ž€");
    fs::create_directories(work);
    fs::path report = work / "report.txt";
    // The child inherits this variable and writes its value as the third line of the report.
    ASSERT_TRUE(set_env_utf8("RSYNC_PASSWORD", "pass wörd"));
    std::atomic<bool> abort_flag{false};
    // This child runs in the work directory, so it is named by its full path in the test
    // directory.
    std::string program = test_dir() + "\\" + TEST_CHILD_PROGRAM;
    std::u8string report_text = report.u8string();
    // The first word is the exit status checked below, and the report path is quoted because it
    // holds a space.
    std::string parameters = "7 0 \"" + std::string(report_text.begin(), report_text.end()) +
                             "\" \"two words\" ž";
    std::u8string work_text = work.u8string();
    std::string directory(work_text.begin(), work_text.end());
    EXPECT_EQ(run_program(program, parameters, directory, abort_flag), exited_with(7));

    // The report holds the child's working directory, its command tail and the variable's value,
    // one per line.
    std::vector<std::string> lines = report_lines(report);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], directory);
    // The command tail arrives exactly as it was given.
    EXPECT_NE(lines[1].find(parameters), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "pass wörd");
    // The system may hold the ended child's working directory a moment longer.
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

TEST(WindowsRunner, AbortKillsTheChildWithinASlice)
{
    std::atomic<bool> abort_flag{false};
    std::thread closer([&] {
        // The child is asked to run far longer than the test allows, so only the abort can end it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort_flag.store(true);
    });
    auto started = std::chrono::steady_clock::now();
    run_result result =
        run_program(TEST_CHILD_PROGRAM, std::string("0 60000"), test_dir(), abort_flag);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Joined before the checks, so the thread never outlives the flag it holds by reference.
    closer.join();
    EXPECT_EQ(result, run_aborted);
    std::printf("abort answered after %.2f s\n", seconds);
    // The runner reads the flag only after each 750 ms slice, so an answer comes about 0.75 s
    // after the flag is set; 5 s leaves room for a slow machine.
    EXPECT_LT(seconds, 5.0);
}

// A child that starts a grandchild first thing, before the runner has moved it into a
// job of its own: a stop ends both.
TEST(WindowsRunner, AbortEndsAGrandchildStartedAtOnce)
{
    fs::path ids = fs::temp_directory_path() / "quorvel-runner-ids.txt";
    // Removed first, so that a file left from before is not taken for this run's ids.
    fs::remove(ids);
    std::atomic<bool> abort_flag{false};
    HANDLE started[2] = {nullptr, nullptr};
    // Once both are running, holds them (so their ids stay theirs) and asks for the stop.
    std::thread stopper([&] {
        // Polls every 10 ms for up to 1000 tries; a file not yet fully written reads as zeros and
        // the polling goes on.
        for (int tries = 0; tries < 1000 && started[1] == nullptr; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            unsigned long child = 0, grandchild = 0;
            std::ifstream(ids) >> child >> grandchild;
            if (child != 0 && grandchild != 0) {
                started[0] = OpenProcess(SYNCHRONIZE, FALSE, child);
                started[1] = OpenProcess(SYNCHRONIZE, FALSE, grandchild);
            }
        }
        // Set even when the ids never appeared, so the run still ends and the test can fail below.
        abort_flag.store(true);
    });
    std::u8string ids_text = ids.u8string();
    std::string parameters =
        "--grandchild \"" + std::string(ids_text.begin(), ids_text.end()) + "\" 60000";
    run_result result = run_program(TEST_CHILD_PROGRAM, parameters, test_dir(), abort_flag);
    stopper.join();
    EXPECT_EQ(result, run_aborted);
    for (HANDLE process : started) {
        // A null handle means the ids never appeared while the stopper polled.
        ASSERT_NE(process, nullptr);
        // Each process must have ended within 2 s of the run's return.
        EXPECT_EQ(WaitForSingleObject(process, 2000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
    fs::remove(ids);
}

TEST(WindowsRunner, CapturedChildHandsOverItsOutputAndErrorOutput)
{
    std::atomic<bool> abort_flag{false};
    captured_output captured;
    // With "-" in place of the report path, the child writes the words to its output and its error
    // output.
    run_result result = run_program_capturing(TEST_CHILD_PROGRAM, std::string("7 0 - \"two words\""),
                                              test_dir(), abort_flag, captured);
    EXPECT_EQ(result, exited_with(7));
    EXPECT_EQ(captured.output, "two words\r\n");
    EXPECT_EQ(captured.errors, "error: two words\r\n");
    // Both texts are far below max_captured_bytes, so nothing is cut.
    EXPECT_FALSE(captured.cut);
}

TEST(WindowsRunner, CapturedChildThatCannotStartGivesMinusOne)
{
    std::atomic<bool> abort_flag{false};
    captured_output captured;
    EXPECT_EQ(run_program_capturing("no-such-program-here.exe", std::nullopt, test_dir(),
                                    abort_flag, captured),
              run_failed_to_start);
    // The capture is cleared before the start, and a child that never ran wrote nothing into it.
    EXPECT_TRUE(captured.output.empty());
}
