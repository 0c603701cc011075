/*
 * Checks the readers of the --restore and --verify words: the spellings and orders they accept,
 * the fields those fill, each refusal with its exact problem text, and verify labels around "--".
 * Every call uses the default syntax, where a slash word is an option only when it is known.
 */
#include "run/mode_requests.h"

#include <gtest/gtest.h>

TEST(ModeRequests, RestoreWordsInAnyOrderAndSpelling)
{
    // Mixed letter case, "--" and "/" spellings, and options between operands all work here.
    // "/tmp/Back Here" is the value of "--TO", not an option. After "--", even "--to" is a path.
    restore_request_reading read = read_restore_request(
        {"docs", "sub/a b.txt", "--TO", "/tmp/Back Here", "/As-Of", "2026-12-13", "/dry-run",
         "--", "-dash", "--to"});
    ASSERT_TRUE(read.request) << read.problem;
    EXPECT_EQ(read.request->label, "docs");
    EXPECT_EQ(read.request->paths, (std::vector<std::string>{"sub/a b.txt", "-dash", "--to"}));
    EXPECT_EQ(read.request->to, "/tmp/Back Here");
    EXPECT_EQ(read.request->as_of_stamp, "2026-12-13_000000");
    EXPECT_TRUE(read.request->dry_run);

    // Values joined by "=" keep their letter case. Options may come before the label, and the
    // label may hold a blank.
    read = read_restore_request({"--as-of=2026-12-13_074911", "--to=Rel/Path", "my docs",
                                 "/home/ann/Documents/a.txt"});
    ASSERT_TRUE(read.request) << read.problem;
    EXPECT_EQ(read.request->label, "my docs");
    EXPECT_EQ(read.request->paths, std::vector<std::string>{"/home/ann/Documents/a.txt"});
    EXPECT_EQ(read.request->to, "Rel/Path");
    EXPECT_EQ(read.request->as_of_stamp, "2026-12-13_074911");
    EXPECT_FALSE(read.request->dry_run);

    // A label alone leaves the paths, --to and --as-of empty.
    read = read_restore_request({"docs"});
    ASSERT_TRUE(read.request);
    EXPECT_TRUE(read.request->paths.empty());
    EXPECT_FALSE(read.request->to);
    EXPECT_FALSE(read.request->as_of_stamp);
}

TEST(ModeRequests, RestoreWordsThatAreRefused)
{
    // Each row gives the words and the exact problem. "--to=" counts as an empty folder, not a
    // missing value. A second --as-of is refused even when it is written with "=".
    const std::pair<std::vector<std::string>, std::string> rows[] = {
        {{}, "--restore needs the label of a directory"},
        {{"--dry-run"}, "--restore needs the label of a directory"},
        {{"docs", "--to"}, "--to needs a value"},
        {{"docs", "--to="}, "--to needs a folder"},
        {{"docs", "--to", "a", "--to", "b"}, "--to is given twice"},
        {{"docs", "--as-of", "yesterday"},
         "--as-of yesterday: not a time; write YYYY-MM-DD or YYYY-MM-DD_hhmmss (UTC), as --list "
         "names the dated copies"},
        {{"docs", "--as-of", "2026-02-30"},
         "--as-of 2026-02-30: not a time; write YYYY-MM-DD or YYYY-MM-DD_hhmmss (UTC), as --list "
         "names the dated copies"},
        {{"docs", "--as-of", "2026-01-01", "--as-of=2026-01-02"}, "--as-of is given twice"},
        {{"docs", "--dry-run=yes"}, "--dry-run takes no value"},
        {{"docs", "-dash"}, "unknown option -dash (a path that begins with \"-\" goes after \"--\")"},
        {{"docs", "--delete"},
         "unknown option --delete (a path that begins with \"-\" goes after \"--\")"},
    };
    for (const auto& [words, problem] : rows) {
        restore_request_reading read = read_restore_request(words);
        EXPECT_FALSE(read.request) << problem;
        EXPECT_EQ(read.problem, problem);
    }
}

TEST(ModeRequests, VerifyLabels)
{
    // No labels at all is a valid request, and after "--", "-odd" is a label.
    verify_request_reading read = read_verify_request({});
    ASSERT_TRUE(read.request);
    EXPECT_TRUE(read.request->labels.empty());
    read = read_verify_request({"docs", "my photos", "--", "-odd"});
    ASSERT_TRUE(read.request);
    EXPECT_EQ(read.request->labels, (std::vector<std::string>{"docs", "my photos", "-odd"}));
    read = read_verify_request({"docs", "-x"});
    EXPECT_FALSE(read.request);
    EXPECT_EQ(read.problem, "unknown option -x");
}
