// The arguments of the real program: help and version answer on standard output, an
// unknown option is named on standard error, and neither starts anything; arguments that
// are not options leave the backup run as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Dialog programs that only note that they were started.
std::string dialog_stand_ins(const std::string& dir)
{
    fs::create_directories(dir);
    for (const char* program : {"zenity", "xmessage"})
        write_script(dir + "/" + program, "#!/bin/sh\necho \"$0\" >> \"" + dir + "/calls.txt\"\n");
    return dir;
}

// The run's exit code and standard error, together with the program's standard output, which is
// read back from a file once the run has ended.
struct answered_start {
    run_result result;
    std::string output;
};

// Runs the program with a display and stand-in dialogs in a home laid out for a backup.
answered_start start_with(const std::string& home, const std::vector<std::string>& arguments)
{
    std::string dialogs = dialog_stand_ins(home + "/stand-in");
    std::string output_file = home + "/output.txt";
    answered_start start;
    // Standard output goes to a file in the home, so a test can compare the whole answer; the
    // 30-second timeout bounds a run that hangs.
    start.result = run_quorvel(home, {.arguments = arguments, .display = shared_display().name,
                                      .path_prefix = dialogs, .timeout_seconds = 30,
                                      .output_file = output_file});
    start.output = read_text_file(output_file);
    return start;
}

// Nothing of a run happened: no log directory, no dialog.
void expect_nothing_started(const std::string& home)
{
    EXPECT_FALSE(path_exists(home + "/log"));
    EXPECT_FALSE(path_exists(home + "/stand-in/calls.txt"));
}

}  // namespace

TEST(Arguments, HelpPrintsTheUsageAndStartsNothing)
{
    for (const char* help : {"--help", "-h", "/?", "--HELP", "/help"}) {
        SCOPED_TRACE(help);
        temp_dir home;
        lay_out_home(home.path, {});
        // --shutdown sits beside the help option, yet the run still exits with 0 and starts
        // nothing.
        answered_start s = start_with(home.path, {help, "--shutdown"});
        EXPECT_EQ(s.result.exit_code, 0);
        EXPECT_EQ(s.result.error_output, "");
        // rfind from position 0 can only match at the start, so this checks that the usage line
        // opens the output.
        EXPECT_EQ(s.output.rfind("Usage: quorvel [--silent] [--shutdown] [--strict]\n", 0), 0u) << s.output;
        EXPECT_NE(s.output.find("--version"), std::string::npos);
        expect_nothing_started(home.path);
    }
}

TEST(Arguments, VersionPrintsTheReleaseVersion)
{
    temp_dir home;
    lay_out_home(home.path, {});
    answered_start s = start_with(home.path, {"--Version"});
    EXPECT_EQ(s.result.exit_code, 0);
    EXPECT_EQ(s.output, std::string("Quorvel ") + QUORVEL_RELEASE_VERSION + "\n");
    EXPECT_EQ(s.result.error_output, "");
    expect_nothing_started(home.path);
}

TEST(Arguments, AnAnswerThatCannotBeWrittenEndsWithOne)
{
    temp_dir home;
    lay_out_home(home.path, {});
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        // /dev/full fails every write, so the answer cannot be written; no display is passed
        // because neither option needs one.
        run_result r = run_quorvel(home.path, {.arguments = {option}, .timeout_seconds = 30,
                                               .output_file = "/dev/full"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.error_output, "quorvel: cannot write to standard output\n");
    }
    // Even a failed answer leaves no log directory behind.
    EXPECT_FALSE(path_exists(home.path + "/log"));
}

TEST(Arguments, AnUnknownOptionIsNamedWithTheUsageAndEndsWithOne)
{
    struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-n"}, "-n"},
        {{"--silent", "--dry-run"}, "--dry-run"},
        {{"--SILENT=yes"}, "--SILENT=yes"},
        {{"/home", "-x", "--help"}, "-x"},
    };
    // In the last case, a path before the option is passed over, and the unknown option is named
    // even though --help follows it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.named);
        temp_dir home;
        lay_out_home(home.path, {});
        answered_start s = start_with(home.path, c.arguments);
        EXPECT_EQ(s.result.exit_code, 1);
        EXPECT_EQ(s.result.error_output.rfind("quorvel: unknown option " + c.named +
                                                  "\n\nUsage: quorvel [--silent] [--shutdown] [--strict]\n",
                                              0),
                  0u)
            << s.result.error_output;
        EXPECT_EQ(s.output, "");
        expect_nothing_started(home.path);
    }
}

TEST(Arguments, WordsAndPathsAreIgnoredByABackupRun)
{
    temp_dir home;
    lay_out_home(home.path, {});
    // "-n" alone is an unknown option, but after "--" it is ignored, and a lone "-" counts as a
    // word rather than an option.
    answered_start s = start_with(home.path, {"backup", "/bogus", "--silent", "-", "--", "-n"});
    EXPECT_EQ(s.result.exit_code, 0) << s.result.error_output;
    // Standard error holds only the summary line, so no argument was reported as an unknown
    // option.
    EXPECT_EQ(s.result.error_output, "quorvel: 0 succeeded, 0 failed.\n");
    EXPECT_EQ(s.output, "");
    std::vector<std::string> log = log_messages(home.path);
    ASSERT_FALSE(log.empty());
    // The log ends with the normal exit line, which shows that the run reached its end with code
    // 0.
    EXPECT_EQ(log.back(), "Application exit with errorcode 0");
}
