/*
 * Tests how one_line_text escapes and quotes names, what the report says for failed directories
 * and commands, and that failed_labels_text survives a round trip through split_parameters. The
 * report cases check exact text, one line per failure even when labels hold line breaks, and
 * commands printed after directories. The label cases feed awkward quoting back through the
 * splitter.
 */
#include "run/outcome_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "exec/command_line.h"

TEST(OneLineText, EscapesWhatWouldBreakTheLineOrItsFields)
{
    // Each case is a name, whether quotes are forced, and the exact text expected; unquoted
    // results come back byte for byte, C:\Users\ann included, and the malformed inputs show each
    // of their bytes as \xHH.
    struct {
        std::string text;
        bool always_quoted;
        std::string shown;
    } cases[] = {
        {"photos", true, "\"photos\""},
        {"/srv/photos", false, "/srv/photos"},
        {"C:\\Users\\ann", false, "C:\\Users\\ann"},
        {"", false, "\"\""},
        {"my photos", false, "\"my photos\""},
        // A Windows path keeps its backslashes single, quoted or not.
        {"C:\\My Files", false, "\"C:\\My Files\""},
        {"C:\\Data\\Nichts da", false, "\"C:\\Data\\Nichts da\""},
        {"\\\\nas\\share\\my docs", false, "\"\\\\nas\\share\\my docs\""},
        {"C:\\say \"hi\"\\x", false, "\"C:\\say \\\"hi\\\"\\x\""},
        // Elsewhere a backslash is a character of a name, escaped inside quotes.
        {"/srv/a\\b c", false, "\"/srv/a\\\\b c\""},
        {"say \"hi\"", true, "\"say \\\"hi\\\"\""},
        {"a\"b", false, "\"a\\\"b\""},
        {"two\nlines", true, "\"two\\nlines\""},
        {"cr\rtab\t", false, "\"cr\\rtab\\t\""},
        {"bell\x07" "del\x7F", false, "\"bell\\x07del\\x7F\""},
        {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},
        {"\xE2\x82\xAC 5", true, "\"\xE2\x82\xAC 5\""},
        {"bad\xFF" "byte", false, "\"bad\\xFFbyte\""},
        {"cut\xC3", false, "\"cut\\xC3\""},
        {"\xE2\x82" "x", false, "\"\\xE2\\x82x\""},
        {"\xC0\xAF", false, "\"\\xC0\\xAF\""},
        {"nel\xC2\x85", false, "\"nel\\u0085\""},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", false, "\"ls\\u2028ps\\u2029\""},
        {"real\xEF\xBF\xBD", false, "real\xEF\xBF\xBD"},
    };
    for (auto& c : cases)
        EXPECT_EQ(one_line_text(c.text, c.always_quoted), c.shown) << c.text;
}

// With no failures the report is the summary line alone, zero counts included.
TEST(OutcomeReport, SummaryLineAloneWhenNothingFailed)
{
    EXPECT_EQ(outcome_report_text(0, 0, {}), "quorvel: 0 succeeded, 0 failed.\n");
    EXPECT_EQ(outcome_report_text(3, 0, {}), "quorvel: 3 succeeded, 0 failed.\n");
}

TEST(OutcomeReport, OneLinePerFailureWithTheBoxText)
{
    // Covers a table code, a refusal, a code with no table row (7, shown as "Errorcode 7 (7)"), a
    // partial code on undecodable bytes, and a failure whose reason is appended last.
    std::vector<directory_failure> failures = {
        {"dir3", "photos", "/srv/photos", rsync_exited(10)},
        {"dir4", "my docs", "/home/ann/My Docs", refused(refusal::bad_directory)},
        {"dir7", "two\nlines \"q\"", "/data/a\nb", rsync_exited(7)},
        {"dir9", "\xFF\xFE", "/srv/\xFF", rsync_exited(23)},
        {"dir10", "m", "/m", rsync_exited(5), "auth failed on module backup"},
    };
    EXPECT_EQ(outcome_report_text(1, 5, failures),
              "quorvel: 1 succeeded, 5 failed.\n"
              "quorvel: dir3 \"photos\" /srv/photos: Error in socket I/O (10)\n"
              "quorvel: dir4 \"my docs\" \"/home/ann/My Docs\": Bad directory (500)\n"
              "quorvel: dir7 \"two\\nlines \\\"q\\\"\" \"/data/a\\nb\": Errorcode 7 (7)\n"
              "quorvel: dir9 \"\\xFF\\xFE\" \"/srv/\\xFF\": Partial transfer due to error (23)\n"
              "quorvel: dir10 \"m\" /m: Error starting client-server protocol (5): auth failed on "
              "module backup\n");
}

// Many failures whose labels hold line breaks still give one line each.
TEST(OutcomeReport, ThousandFailuresAreEachOnTheirOwnLine)
{
    std::vector<directory_failure> failures;
    // Every label holds a line break; shown as \n, it adds no line to the report.
    for (int i = 0; i < 1024; ++i)
        failures.push_back({"dir" + std::to_string(i), "label\n" + std::to_string(i),
                            "/missing/" + std::to_string(i), refused(refusal::bad_directory)});
    std::string report = outcome_report_text(0, 1024, failures);
    // 1025 is the summary line plus one line per failure.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1025);
    EXPECT_NE(report.find("quorvel: dir1023 \"label\\n1023\" /missing/1023: Bad directory (500)\n"),
              std::string::npos);
}

TEST(FailedLabels, BlankSeparatedInRunOrderAndReadBackByTheSplitter)
{
    EXPECT_EQ(failed_labels_text({}), "");
    // Two failures share the label docs; both stay in the list, in run order.
    std::vector<directory_failure> failures = {
        {"dir0", "docs", "/a", rsync_exited(10)},
        {"dir1", "my photos", "/b", rsync_exited(5)},
        {"dir2", "say \"hi\"", "/c", refused(refusal::bad_directory)},
        {"dir5", "back\\slash end\\", "/d", rsync_exited(23)},
        {"dir6", "docs", "/e", refused(refusal::host_missing)},
    };
    std::string labels = failed_labels_text(failures);
    // Only labels with a blank or quote are quoted; inside quotes the backslash before s stays
    // single and the trailing one is doubled, so the closing quote is not read as escaped.
    EXPECT_EQ(labels, "docs \"my photos\" \"say \\\"hi\\\"\" \"back\\slash end\\\\\" docs");
    std::vector<std::string> expected;
    for (auto& failure : failures)
        expected.push_back(failure.label);
    // Round trip: split_parameters must give back the labels exactly, duplicates included.
    EXPECT_EQ(split_parameters(labels), expected);

    // Whatever a label holds, the splitter gives back the labels one by one.
    const std::vector<std::string> odd_lists[] = {
        {" lead", "trail ", "\t", "two  blanks"},
        {"\"", "\"\"", "a\"\"b c", "q\" \"q"},
        {"\\", "\\\\", "a b\\", "a b\\\\", "\\\" x", "x \\\\\"\\"},
        {"new\nline", "cr\rx y", "\xFF\xFE bytes", "\xC3\xA9t\xC3\xA9 photos"},
    };
    // Lists of labels with leading and trailing blanks, tabs, bare and doubled quotes, runs of
    // backslashes before quotes or at the end, line breaks and undecodable bytes.
    for (const std::vector<std::string>& list : odd_lists) {
        std::vector<directory_failure> odd;
        for (const std::string& label : list)
            odd.push_back({"dir0", label, "/x", rsync_exited(10)});
        EXPECT_EQ(split_parameters(failed_labels_text(odd)), list) << failed_labels_text(odd);
    }
}

TEST(OutcomeReport, FailedCommandsFollowTheDirectoriesWithHowTheyEnded)
{
    // exited_with(0xC0000005) is at or above first_windows_error_status, so it is shown in hex
    // rather than as an exit code.
    struct {
        command_failure failure;
        std::string text;
    } cases[] = {
        {{"prerun", 0, "pg_dump", exited_with(3)}, "prerun cmd0 \"pg_dump\": exit code 3"},
        {{"postrun", 12, "C:\\Tools\\mail.exe", exited_with(1)},
         // A Windows path keeps its backslashes single.
         "postrun cmd12 \"C:\\Tools\\mail.exe\": exit code 1"},
        {{"prerun", 1, "no-such", run_failed_to_start}, "prerun cmd1 \"no-such\": could not be started"},
        {{"prerun", 2, "dump", killed_by_signal(9)}, "prerun cmd2 \"dump\": killed by signal 9"},
        {{"prerun", 3, "dump", run_aborted}, "prerun cmd3 \"dump\": stopped"},
        {{"prerun", 4, "dump", run_exit_unreadable}, "prerun cmd4 \"dump\": exit code unreadable"},
        {{"prerun", 5, "", run_no_program}, "prerun cmd5 \"\": no program"},
        {{"postrun", 6, "crash.exe", exited_with(0xC0000005u)},
         "postrun cmd6 \"crash.exe\": ended with status 0xC0000005"},
        {{"prerun", 7, "two\nlines", exited_with(2)}, "prerun cmd7 \"two\\nlines\": exit code 2"},
    };
    for (auto& c : cases)
        EXPECT_EQ(command_failure_text(c.failure), c.text);

    // commands holds two prerun failures and one postrun; only cases 0 and 2 go into the report,
    // and they print after the directory line in the order given.
    std::vector<command_failure> commands = {cases[0].failure, cases[1].failure, cases[2].failure};
    EXPECT_EQ(outcome_report_text(0, 1, {{"dir3", "photos", "/srv/photos", rsync_exited(10)}}, {commands[0], commands[2]}),
              "quorvel: 0 succeeded, 1 failed.\n"
              "quorvel: dir3 \"photos\" /srv/photos: Error in socket I/O (10)\n"
              "quorvel: prerun cmd0 \"pg_dump\": exit code 3\n"
              "quorvel: prerun cmd1 \"no-such\": could not be started\n");
    EXPECT_EQ(failed_commands_of(commands, "prerun"), 2);
    EXPECT_EQ(failed_commands_of(commands, "postrun"), 1);
    EXPECT_EQ(failed_commands_of({}, "prerun"), 0);
}
