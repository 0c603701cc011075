// quorvel --list against a real rsync daemon: the dated copies three runs leave, the
// versions of one file across them, names with blanks and non-ASCII characters, wrong
// requests, a server that refuses, and a reader that goes away.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "backup_fixture.h"

namespace fs = std::filesystem;

namespace {

// Creates every missing directory above the file before writing it, so a test can place files deep
// inside the daemon's module, such as dated copies that no run made.
void put(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    write_text_file(path, text);
}

}  // namespace

// With backup = true, the first run only fills the mirror, while the second and third each replace
// report.txt and keep its old text in a new dated copy; same.txt never changes, so it is never
// kept.
TEST(List, DatedCopiesOfThreeRunsAndTheVersionsOfAFileThatChangedInTwo)
{
    backup_fixture f;
    std::string docs = f.configure_docs({{"report.txt", "version one"}, {"same.txt", "s"}}, "backup = true\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    write_text_file(docs + "/report.txt", "version two, longer");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    write_text_file(docs + "/report.txt", "the third");
    ASSERT_EQ(f.run_silent().exit_code, 0);

    const std::string location = "backup@" + f.daemon.address + "::backup/actual/docs/";
    // Two leading blanks, then a stamp such as 2026-01-01_000000: the date, an underscore and six
    // digits of time.
    std::regex stamp_line("  [0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}");
    // Both spellings, "--list" and "/LIST docs", must print the same three lines: one row for the
    // directory and one per dated copy.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--list"}, std::vector<std::string>{"/LIST", "docs"}}) {
        auto listed = f.run_mode(arguments);
        EXPECT_EQ(listed.run.exit_code, 0);
        EXPECT_EQ(listed.run.error_output, "");
        std::vector<std::string> lines = lines_of(listed.output);
        ASSERT_EQ(lines.size(), 3u) << listed.output;
        EXPECT_EQ(lines[0], "docs  " + location + "  mirror present  2 dated copies");
        EXPECT_TRUE(std::regex_match(lines[1], stamp_line)) << lines[1];
        EXPECT_TRUE(std::regex_match(lines[2], stamp_line)) << lines[2];
        // Stamps compare as text in time order, so a greater first stamp means the newest copy is
        // listed first.
        EXPECT_GT(lines[1], lines[2]);  // newest first
    }

    auto versions = f.run_mode({"--list", "docs", "report.txt"});
    EXPECT_EQ(versions.run.exit_code, 0);
    std::vector<std::string> lines = lines_of(versions.output);
    ASSERT_EQ(lines.size(), 5u) << versions.output;
    EXPECT_EQ(lines[0], "docs: report.txt  (" + location + "report.txt)");
    // Group 1 is "current" or a stamp, and group 2 is the size in bytes; the modification time
    // follows.
    std::regex version("(current|[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}) +([0-9]+) bytes  "
                       "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::smatch found;
    // Traced sizes: the mirror holds "the third" (9 bytes), the third run kept "version two,
    // longer" (19), and the second run kept "version one" (11), listed newest first.
    ASSERT_TRUE(std::regex_match(lines[1], found, version)) << lines[1];
    EXPECT_EQ(found[1], "current");
    EXPECT_EQ(found[2], "9");
    ASSERT_TRUE(std::regex_match(lines[2], found, version)) << lines[2];
    EXPECT_EQ(found[2], "19");  // kept by the third run
    ASSERT_TRUE(std::regex_match(lines[3], found, version)) << lines[3];
    EXPECT_EQ(found[2], "11");  // kept by the second run
    EXPECT_EQ(lines[4], "3 versions");
    // A file that never changed is only in the mirror.
    auto unchanged = f.run_mode({"--list", "docs", "same.txt"});
    EXPECT_EQ(unchanged.run.exit_code, 0) << unchanged.run.error_output;
    std::vector<std::string> same = lines_of(unchanged.output);
    ASSERT_EQ(same.size(), 3u) << unchanged.output;
    EXPECT_EQ(same[0], "docs: same.txt  (" + location + "same.txt)");
    // One byte and one version are spelt in the singular.
    EXPECT_EQ(same[1].rfind("current  1 byte  ", 0), 0u) << same[1];
    EXPECT_EQ(same[2], "1 version");
}

TEST(List, NamesWithBlanksQuotesDashesAndNonAsciiCharacters)
{
    backup_fixture f;
    // The label holds a two-byte UTF-8 character and double quotes; the file name holds a blank, a
    // slash, a dash, another UTF-8 character and single quotes.
    const std::string label = "Caf\xC3\xA9 \"docs\"";
    const std::string file = "a b/-x \xC3\xBC 'q'.txt";
    std::string docs = f.make_source("docs", {{"x", "x"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = " + label + "\n");
    // Both versions are written straight into the module: the mirror under actual/<label>/ and an
    // old copy under backup/<label>/<stamp>/. So no run is needed, and the dated copy has a known
    // stamp.
    put(f.daemon.module_path + "/actual/" + label + "/" + file, "current!");
    put(f.daemon.module_path + "/backup/" + label + "/2026-01-01_000000/" + file, "old");

    // The "--" before the path must be taken as the end of options, not as a path.
    auto versions = f.run_mode({"--list", label, "--", file});
    EXPECT_EQ(versions.run.exit_code, 0) << versions.run.error_output;
    std::vector<std::string> lines = lines_of(versions.output);
    ASSERT_EQ(lines.size(), 4u) << versions.output;
    EXPECT_EQ(lines[0], label + ": " + file + "  (backup@" + f.daemon.address +
                            "::backup/actual/" + label + "/" + file + ")");
    // "current" is padded to the width of a stamp (17 characters) plus two blanks, so the sizes
    // line up; "current!" is 8 bytes and "old" is 3.
    EXPECT_EQ(lines[1].rfind("current            8 bytes  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2026-01-01_000000  3 bytes  ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "2 versions");
    // A path of this machine inside the directory names the same file.
    auto local = f.run_mode({"--list", label, docs + "/" + file});
    EXPECT_EQ(local.output, versions.output);
}

TEST(List, WrongRequestsEndWithOneAndSayWhy)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    // dir2's path /missing does not exist, and the expected label list below leaves "refused" out:
    // only the labels of directories a run backs up are offered.
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n" +
                "[dir1]\npath = " + docs + "\nlabel = more docs\n[dir2]\npath = /missing\n" +
                "label = refused\n");
    // Gives docs a mirror on the server, so "not/there.txt" fails because it has no version there,
    // not because the directory is missing.
    fs::create_directories(f.daemon.module_path + "/actual/docs");
    // A real file outside every configured directory: the two path cases must be refused for where
    // they point, not for pointing at nothing.
    put(f.root.path + "/outside.txt", "never listed");
    struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--list", "nothing"},
         "quorvel: no directory a run backs up has the label \"nothing\". The labels are:\n"
         "  docs\n  more docs\n"},
        {{"--list", "docs", "../../outside.txt"},
         "quorvel: \"../../outside.txt\" is no path inside the directory \"docs\".\n"},
        {{"--list", "docs", "/etc/passwd"},
         "quorvel: \"/etc/passwd\" is no path inside the directory \"docs\".\n"},
        {{"--list", "docs", "not/there.txt"},
         "quorvel: the server holds no version of \"not/there.txt\" of \"docs\".\n"},
        {{"--list", "docs", "a", "b"},
         "quorvel: --list takes at most a label and a path inside its directory.\n"},
    };
    // Each wrong request ends with exit code 1 and exactly its one message on standard error.
    for (auto& c : cases) {
        auto listed = f.run_mode(c.arguments);
        EXPECT_EQ(listed.run.exit_code, 1) << c.error;
        EXPECT_EQ(listed.run.error_output, c.error);
    }
    // A label differing only in letter case finds its directory.
    EXPECT_EQ(f.run_mode({"--list", "DOCS"}).run.exit_code, 0);
}

TEST(List, ServerThatCannotBeListedGivesFourAndRsyncsWords)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    // A wrong secret makes the daemon refuse. The row still appears, marked "not listed", the code
    // is 4, and rsync's own message is passed on; the secret itself is never printed.
    f.configure(f.server_defaults("Wr0ng-Secret") + "[dir0]\npath = " + docs + "\nlabel = docs\n");
    auto listed = f.run_mode({"--list"});
    EXPECT_EQ(listed.run.exit_code, 4);
    EXPECT_EQ(listed.output,
              "docs  backup@" + f.daemon.address + "::backup/actual/docs/  not listed\n");
    EXPECT_EQ(listed.run.error_output, "quorvel: cannot list backup@" + f.daemon.address +
                                           "::backup/actual/: @ERROR: auth failed on module backup\n");
    EXPECT_EQ(listed.output.find("Wr0ng-Secret"), std::string::npos);
}

TEST(List, OutputWithoutAReaderEndsWithOneAndAMessage)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n");
    // Both ways of losing standard output must be noticed instead of ending silently.
    for (output_stream stream : {output_stream::reader_gone, output_stream::closed}) {
        run_result result = run_quorvel(f.home, {.arguments = {"--list"}, .timeout_seconds = 60,
                                                 .standard_output = stream});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.error_output.rfind("quorvel: standard output is closed", 0), 0u)
            << result.error_output;
    }
}

TEST(List, ServersThatDropOrNeverAnswerTheConnectionAreNamedAndBothModesEnd)
{
    backup_fixture f;
    dropping_listener dropping;
    silent_listener silent;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    fs::create_directories(f.daemon.module_path + "/actual/docs");
    f.configure(f.server_defaults() +                                          // lines 1-5
                "[dir0]\npath = " + docs + "\nlabel = dropped\nhost = " +      // 6-8
                dropping.address + "\n" +                                      // 9
                "[dir1]\npath = " + docs + "\nlabel = silent\nhost = " +       // 10-12
                silent.address + "\n" +                                        // 13
                "[dir2]\npath = " + docs + "\nlabel = docs\n");                // 14-16
    const std::string dropped_at = "backup@" + dropping.address + "::backup/actual/";
    const std::string silent_at = "backup@" + silent.address + "::backup/actual/";

    auto listed = f.run_mode({"--list"});
    EXPECT_EQ(listed.run.exit_code, 4);
    // Columns aligned to the longest address, whichever that is.
    std::vector<std::string> rows = lines_of(listed.output);
    ASSERT_EQ(rows.size(), 3u) << listed.output;
    const std::pair<std::string, std::string> shown[] = {
        {"dropped", dropped_at + "dropped/"}, {"silent", silent_at + "silent/"}};
    // Each unreachable row starts with its label and a blank, holds its location wherever the
    // padding puts it, and ends with "  not listed" (12 characters).
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i].rfind(shown[i].first + " ", 0), 0u) << rows[i];
        EXPECT_NE(rows[i].find(shown[i].second), std::string::npos) << rows[i];
        EXPECT_EQ(rows[i].substr(rows[i].size() - 12), "  not listed") << rows[i];
    }
    // "  mirror present  no dated copies" is 33 characters: the reachable docs directory is still
    // listed after the two failures.
    EXPECT_EQ(rows[2].substr(rows[2].size() - 33), "  mirror present  no dated copies") << rows[2];
    std::vector<std::string> errors = lines_of(listed.run.error_output);
    ASSERT_EQ(errors.size(), 2u) << listed.run.error_output;
    // Each in rsync's own words, whatever they are.
    EXPECT_EQ(errors[0].rfind("quorvel: cannot list " + dropped_at + ": ", 0), 0u) << errors[0];
    // rsync must have said something after the prefix, whatever its words.
    EXPECT_GT(errors[0].size(), ("quorvel: cannot list " + dropped_at + ": ").size());
    EXPECT_EQ(errors[1].rfind("quorvel: cannot list " + silent_at + ": ", 0), 0u) << errors[1];
    // A server that accepts but never answers is reported by rsync as a timeout, so the run ends
    // instead of hanging.
    EXPECT_NE(errors[1].find("timeout"), std::string::npos) << errors[1];

    // --check reaches both servers too, ends with 4, and ties each failure to the config line of
    // the host key.
    auto checked = f.run_mode({"--check"});
    EXPECT_EQ(checked.run.exit_code, 4);
    std::vector<std::string> problems = lines_of(checked.output);
    ASSERT_EQ(problems.size(), 3u) << checked.output;
    EXPECT_EQ(problems[0].rfind("config.txt:9: [dir0] host: cannot list " + dropped_at + ": ", 0), 0u)
        << problems[0];
    EXPECT_EQ(problems[1].rfind("config.txt:13: [dir1] host: cannot list " + silent_at + ": ", 0), 0u)
        << problems[1];
    EXPECT_EQ(problems[2], "3 directories to back up, 2 problems.");
    // Printed so the actual wording of rsync's message shows in the test output.
    std::printf("a dropped connection in rsync's words: %s\n", errors[0].c_str());
}
