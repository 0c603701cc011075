// The outcome of a run where nobody watches: the summary and one line per failed
// directory on standard error, the counts and failed labels in the post-run commands'
// environment, a standard error that is closed or stuck, and a silent run whose rights
// are missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "backup_fixture.h"

namespace fs = std::filesystem;

namespace {

// A command that writes the three outcome variables (or "unset") into outcome-<name>.txt
// in the home directory, where commands run.
void add_outcome_recorder(const std::string& home)
{
    write_script(home + "/record-outcome.sh",
                 "#!/bin/sh\nprintf 'QUORVEL_SUCCEEDED=%s\\nQUORVEL_FAILED=%s\\n"
                 "QUORVEL_FAILED_LABELS=%s\\n' \"${QUORVEL_SUCCEEDED-unset}\" "
                 "\"${QUORVEL_FAILED-unset}\" \"${QUORVEL_FAILED_LABELS-unset}\" > outcome-$1.txt\n");
}

const std::string recorders = "[prerun]\ncmd0 = record-outcome.sh pre\n"
                              "[postrun]\ncmd0 = record-outcome.sh post\n";

std::string recorded(const std::string& succeeded, const std::string& failed,
                     const std::string& labels)
{
    return "QUORVEL_SUCCEEDED=" + succeeded + "\nQUORVEL_FAILED=" + failed +
           "\nQUORVEL_FAILED_LABELS=" + labels + "\n";
}

// The lines of the outcome report; rsync's own complaints share standard error.
std::vector<std::string> report_lines(const std::string& error_output)
{
    std::vector<std::string> lines;
    std::istringstream in(error_output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("quorvel: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

std::string missing_section(int index, const std::string& path, const std::string& label)
{
    return "[dir" + std::to_string(index) + "]\npath = " + path + "\nlabel = " + label + "\n";
}

}  // namespace

TEST(Outcome, SilentRunWithFailuresEndsWithZeroAndReportsThem)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    add_outcome_recorder(f.home);
    std::string far_host = unused_loopback_address();
    f.configure(f.server_defaults() + recorders +
                "[dir0]\npath = " + docs + "\nlabel = good\n"
                "[dir1]\npath = " + docs + "\nlabel = far host\nhost = " + far_host + "\n"
                "[dir2]\npath = " + docs + "\nlabel = wrongpw\npassword = not-the-password\n");
    run_result r = f.run_silent();

    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/good/a.txt"), "alpha");
    EXPECT_EQ(report_lines(r.error_output),
              (std::vector<std::string>{
                  "quorvel: 1 succeeded, 2 failed.",
                  "quorvel: dir1 \"far host\" " + docs + ": Error in socket I/O (10): failed to connect to " +
                      far_host + " (" + far_host + "): Connection refused (111)",
                  "quorvel: dir2 \"wrongpw\" " + docs +
                      ": Error starting client-server protocol (5): auth failed on module backup"}));
    EXPECT_EQ(read_text_file(f.home + "/outcome-post.txt"),
              recorded("1", "2", "\"far host\" wrongpw"));
    // The outcome is not known before the jobs.
    EXPECT_EQ(read_text_file(f.home + "/outcome-pre.txt"), recorded("unset", "unset", "unset"));
    EXPECT_EQ(r.error_output.find("s3cret-Pass"), std::string::npos);
    EXPECT_EQ(r.error_output.find("not-the-password"), std::string::npos);
}

// --strict, for a scheduler: a finished run in which a directory failed ends with 4,
// whether it ends by itself (silent) or by the window closed in the final wait; a run
// whose directories all succeeded still ends with 0.
TEST(Outcome, StrictRunEndsWithFourWhenADirectoryFailedAndZeroOtherwise)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string gone = f.data + "/gone";
    std::string good = f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n";
    f.configure(good + missing_section(1, gone, "gone"));

    run_result r = run_quorvel(f.home, {.arguments = {"--silent", "--strict"},
                                        .display = shared_display().name, .timeout_seconds = 120});
    EXPECT_EQ(r.exit_code, 4) << r.error_output;
    EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
    EXPECT_EQ(report_lines(r.error_output),
              (std::vector<std::string>{"quorvel: 1 succeeded, 1 failed.",
                                        "quorvel: dir1 \"gone\" " + gone + ": Bad directory (500)"}));
    std::vector<std::string> log = log_messages(f.home);
    ASSERT_FALSE(log.empty());
    // No message: nothing more is shown than the boxes and the outcome lines already say.
    EXPECT_TRUE(messages_matching(log, "Exit message: ").empty());
    EXPECT_EQ(log.back(), "Application exit with errorcode 4");

    {
        x_probe probe(shared_display().name);
        started_program program(f.home, {.arguments = {"/STRICT"}, .display = shared_display().name});
        run_result closed = expect_boxes_and_close(probe, program, {success_fill, error_fill});
        EXPECT_EQ(closed.exit_code, 4) << closed.error_output;
    }

    f.configure(good);
    r = run_quorvel(f.home, {.arguments = {"--Strict", "--silent"}, .display = shared_display().name,
                             .timeout_seconds = 120});
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(r.error_output, "quorvel: 1 succeeded, 0 failed.\n");
    EXPECT_EQ(log_messages(f.home).back(), "Application exit with errorcode 0");
}

TEST(Outcome, AllGoodRunWritesOnlyTheSummaryLine)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string pics = f.make_source("pics", {{"p.txt", "picture"}});
    add_outcome_recorder(f.home);
    f.configure(f.server_defaults() + recorders + "[dir0]\npath = " + docs +
                "\nlabel = docs\n[dir4]\npath = " + pics + "\nlabel = pics\n");
    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(r.error_output, "quorvel: 2 succeeded, 0 failed.\n");
    EXPECT_EQ(read_text_file(f.home + "/outcome-post.txt"), recorded("2", "0", ""));
}

TEST(Outcome, OddLabelsAndPathsStayOneLineEach)
{
    backup_fixture f;
    add_outcome_recorder(f.home);
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
    std::string gone = f.data + "/gone dir";
    std::string accented = f.data + "/\xC3\xA9t\xC3\xA9";
    // No server in [default]: dir4 has no host, dir5 a host but no share. The tab makes
    // dir3's label a bad one. (The path's quotes go with the special-folder expansion;
    // the label keeps its own.)
    f.configure(recorders +
                missing_section(0, gone, "my photos") +
                missing_section(1, f.data + "/quote\"d", "say \"hi\"") +
                missing_section(2, accented, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC") +
                missing_section(3, f.data + "/tab", "a\tb c\\") +
                missing_section(4, docs, "no host") +
                "[dir5]\npath = " + docs + "\nlabel = no share\nhost = " + f.daemon.address + "\n");
    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_EQ(r.error_output,
              "quorvel: 0 succeeded, 6 failed.\n"
              "quorvel: dir0 \"my photos\" \"" + gone + "\": Bad directory (500)\n"
              "quorvel: dir1 \"say \\\"hi\\\"\" " + f.data + "/quoted: Bad directory (500)\n"
              "quorvel: dir2 \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\" " + accented + ": Bad directory (500)\n"
              "quorvel: dir3 \"a\\tb c\\\\\" " + f.data + "/tab: Bad label (503)\n"
              "quorvel: dir4 \"no host\" " + docs + ": Host entry is missing from config file! (501)\n"
              "quorvel: dir5 \"no share\" " + docs + ": Share entry is missing from config file! (502)\n");
    // Read back by the command-line splitter, the list gives each label whole.
    EXPECT_EQ(read_text_file(f.home + "/outcome-post.txt"),
              recorded("0", "6", "\"my photos\" \"say \\\"hi\\\"\" \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\" "
                                 "\"a\tb c\\\\\" \"no host\" \"no share\""));
}

TEST(Outcome, EveryOneOf1024FailedDirectoriesIsListed)
{
    backup_fixture f;
    add_outcome_recorder(f.home);
    std::string config = f.server_defaults() + recorders;
    std::vector<std::string> expected = {"quorvel: 0 succeeded, 1024 failed."};
    std::string labels;
    for (int i = 0; i < 1024; ++i) {
        std::string n = std::to_string(i);
        config += missing_section(i, f.data + "/missing" + n, "lost " + n);
        expected.push_back("quorvel: dir" + n + " \"lost " + n + "\" " + f.data + "/missing" + n +
                           ": Bad directory (500)");
        labels += (i ? " \"lost " : "\"lost ") + n + "\"";
    }
    f.configure(config);
    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(report_lines(r.error_output), expected);
    EXPECT_EQ(read_text_file(f.home + "/outcome-post.txt"), recorded("0", "1024", labels));
}

// Standard error closed, its reader gone, or a pipe nobody reads that the report would
// overfill: the run backs up, runs its post-run command and ends as usual.
TEST(Outcome, StandardErrorThatTakesNothingNeverHoldsUpTheRun)
{
    struct {
        const char* name;
        error_stream stream;
    } cases[] = {
        {"closed", error_stream::closed},
        {"reader gone", error_stream::reader_gone},
        {"never read", error_stream::never_read},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        backup_fixture f;
        add_outcome_recorder(f.home);
        std::string docs = f.make_source("docs", {{"a.txt", "alpha"}});
        // Over 64 KiB of report lines, more than a pipe holds.
        std::string config = f.server_defaults() + recorders + "[dir0]\npath = " + docs +
                             "\nlabel = docs\n";
        for (int i = 1; i < 1024; ++i)
            config += missing_section(i, f.data + "/missing-" + std::string(40, 'x') +
                                             std::to_string(i), "lost " + std::to_string(i));
        f.configure(config);

        auto started = std::chrono::steady_clock::now();
        run_result r = run_quorvel(f.home, {.arguments = {"--silent"},
                                            .display = shared_display().name,
                                            .timeout_seconds = 120,
                                            .standard_error = c.stream});
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("[ figure ] standard error %s: run took %.2f s\n", c.name, seconds);

        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_text_file(f.daemon.module_path + "/actual/docs/a.txt"), "alpha");
        EXPECT_EQ(read_text_file(f.home + "/outcome-post.txt")
                      .rfind("QUORVEL_SUCCEEDED=1\nQUORVEL_FAILED=1023\n"
                             "QUORVEL_FAILED_LABELS=\"lost 1\" \"lost 2\" ", 0),
                  0u);
        auto log = log_messages(f.home);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Application exit with errorcode 0");
        EXPECT_TRUE(log_lines_well_formed(f.home));
    }
}
