/*
 * Checks the listing code against fixed inputs without running rsync: parse_listing on sample
 * --list-only lines, listing_arguments on a login with wanted paths, and listing_failure_reason on
 * sample ends and error text. Each test walks a table of cases, and a failure is tagged with the
 * case's index or text.
 */
#include "run/server_listing.h"

#include <gtest/gtest.h>

#include "exec/runner.h"

TEST(ServerListing, ReadsEveryEntryWithItsNameExactlyAsStored)
{
    // The sizes come with commas, with dots or with no separators at all. Exactly one blank stands
    // between the time and the name, so "  two leading blanks" keeps both of its own blanks. Other
    // names hold raw UTF-8 bytes, rsync's \#ooo escapes, a lone backslash, an arrow, a CRLF ending
    // and a leading dash.
    const char* output =
        "drwxr-xr-x          4,096 2026/12/13 09:21:13 .\n"
        "-rw-r--r--              5 2026/12/13 09:21:13 a b.txt\n"
        "-rw-r--r--              1 2026/12/13 09:21:13   two leading blanks\n"
        "-rw-r--r--      3,145,728 2026/01/02 03:04:05 big\n"
        "-rw-r--r--     3145728 2026/01/02 03:04:05 big without separators\n"
        "-rw-r--r--          1.234 2026/01/02 03:04:05 dots as separators\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 Caf\xC3\xA9 \xE2\x98\x83.txt\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 Caf\\#303\\#251.txt\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 new\\#012line\n"
        "-rw-r--r--              1 2026/12/13 09:21:21 a\\#134#012b\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 back\\slash\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 x -> y\n"
        "lrwxrwxrwx              7 2026/12/13 09:21:13 link\r\n"
        "drwxr-xr-x          4,096 2026/12/13 09:21:13 docs/2026-01-02_030405\n"
        "-rw-r--r--              1 2026/12/13 09:21:13 -dash\n";
    std::vector<server_entry> entries = parse_listing(output);
    // The escaped \#303\#251 gives the same bytes as the raw name above it. In "a\#134#012b", the
    // \#134 becomes a backslash and the #012 after it stays as written, because a decoded
    // backslash does not start another escape. "back\slash" holds no escape, so it keeps its
    // backslash.
    struct expected {
        char kind;
        std::uint64_t size;
        const char* modified;
        const char* path;
    } want[] = {
        {'-', 5, "2026-12-13 09:21:13", "a b.txt"},
        {'-', 1, "2026-12-13 09:21:13", "  two leading blanks"},
        {'-', 3145728, "2026-01-02 03:04:05", "big"},
        {'-', 3145728, "2026-01-02 03:04:05", "big without separators"},
        {'-', 1234, "2026-01-02 03:04:05", "dots as separators"},
        {'-', 1, "2026-12-13 09:21:13", "Caf\xC3\xA9 \xE2\x98\x83.txt"},
        {'-', 1, "2026-12-13 09:21:13", "Caf\xC3\xA9.txt"},
        {'-', 1, "2026-12-13 09:21:13", "new\nline"},
        {'-', 1, "2026-12-13 09:21:21", "a\\#012b"},
        {'-', 1, "2026-12-13 09:21:13", "back\\slash"},
        {'-', 1, "2026-12-13 09:21:13", "x -> y"},
        {'l', 7, "2026-12-13 09:21:13", "link"},
        {'d', 4096, "2026-12-13 09:21:13", "docs/2026-01-02_030405"},
        {'-', 1, "2026-12-13 09:21:13", "-dash"},
    };
    // Fifteen lines give fourteen entries, because the first line names the listed folder "." and
    // parse_listing drops it.
    ASSERT_EQ(entries.size(), std::size(want));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].kind, want[i].kind) << i;
        EXPECT_EQ(entries[i].size, want[i].size) << i;
        EXPECT_EQ(entries[i].modified, want[i].modified) << i;
        EXPECT_EQ(entries[i].path, want[i].path) << i;
    }
}

TEST(ServerListing, LinesThatAreNoEntriesAreLeftOut)
{
    // Each line fails one check in parse_entry: no name, an empty name after the blank, a size
    // that is not digits, twenty digits (past the 19 allowed, which keeps stoull in range), dashes
    // in the date, a one-digit hour, or a mode shorter than ten characters.
    const char* lines[] = {
        "",
        "receiving incremental file list",
        "Welcome to the backup server",
        "-rw-r--r--              5 2026/12/13 09:21:13",
        "-rw-r--r--              5 2026/12/13 09:21:13 ",
        "-rw-r--r--           five 2026/12/13 09:21:13 name",
        "-rw-r--r--  99999999999999999999 2026/12/13 09:21:13 name",
        "-rw-r--r--              5 2026-12-13 09:21:13 name",
        "-rw-r--r--              5 2026/12/13 9:21:13 name",
        "-rw              5 2026/12/13 09:21:13 name",
    };
    for (const char* line : lines)
        EXPECT_TRUE(parse_listing(line).empty()) << line;
    // Cut off in the middle of the last line, a whole line before it still counts.
    EXPECT_EQ(parse_listing("-rw-r--r--  5 2026/12/13 09:21:13 whole\n-rw-r--r--  5 2026/1").size(), 1u);
}

TEST(ServerListing, ArgumentsNameTheFolderAndExactlyTheWantedPaths)
{
    // The password is set so that every case can check that it never appears in the arguments.
    server_login login;
    login.where.host = "backup.example.org";
    login.where.login = "ann";
    login.password = "never shown";
    // In the docs case, "/docs/" comes from both wanted paths but is written once. Any pattern
    // that holds an any-entry part counts as a wildcard and is quoted. Folders on the way end in
    // "/" so that rsync goes down into them, and "--exclude=*" drops everything else.
    struct {
        std::string folder;
        std::vector<std::vector<path_part>> wanted;
        std::string arguments;
    } cases[] = {
        {"bk/ann/actual/", {},
         "--list-only --contimeout=10 --timeout=10 ann@backup.example.org::bk/ann/actual/"},
        {"bk/my files/actual/", {},
         "--list-only --contimeout=10 --timeout=10 \"ann@backup.example.org::bk/my files/actual/\""},
        // A name with a wildcard is escaped so that it stands for itself.
        {"bk/st*r/actual/", {},
         "--list-only --contimeout=10 --timeout=10 \"ann@backup.example.org::bk/st\\*r/actual/\""},
        {"bk/backup/",
         {{std::string("docs"), std::nullopt}, {std::string("docs"), std::nullopt, std::string("a b.txt")}},
         "--list-only --contimeout=10 --timeout=10 -r --include=/docs/ \"--include=/docs/*\" "
         "\"--include=/docs/*/\" \"--include=/docs/*/a b.txt\" \"--exclude=*\" "
         "ann@backup.example.org::bk/backup/"},
        // Special characters of rsync's patterns in a name match only themselves.
        {"bk/backup/",
         {{std::string("a*b"), std::string("c\\d")}, {std::string("e\\f")}},
         "--list-only --contimeout=10 --timeout=10 -r \"--include=/a\\*b/\" "
         "\"--include=/a\\*b/c\\\\d\" --include=/e\\f \"--exclude=*\" "
         "ann@backup.example.org::bk/backup/"},
        // A leading "-" is part of a pattern, never an option of its own.
        {"bk/actual/", {{std::string("-x"), std::string("--delete")}},
         "--list-only --contimeout=10 --timeout=10 -r --include=/-x/ --include=/-x/--delete "
         "\"--exclude=*\" ann@backup.example.org::bk/actual/"},
    };
    // In the case beside a*b, "c\d" is doubled to "c\\d" because its pattern holds a wildcard.
    // "/e\f" holds no wildcard, so its backslash stays single and the argument stays unquoted.
    for (auto& c : cases) {
        std::string text = listing_arguments(login, c.folder, c.wanted);
        EXPECT_EQ(text, c.arguments);
        // The password travels only in RSYNC_PASSWORD, so no argument string may contain it.
        EXPECT_EQ(text.find("never shown"), std::string::npos);
    }
}

TEST(ServerListing, ReasonIsRsyncsOwnFirstWordsOnWhatWentWrong)
{
    // A line other than the summary wins even when the summary follows it. CRLF endings and blank
    // lines are trimmed. A summary on its own is used as it stands. Empty text falls back to words
    // built from the code, and for the runner's own ends the text is ignored.
    struct {
        run_result result;
        std::string errors;
        std::string reason;
    } cases[] = {
        {exited_with(5),
         "@ERROR: auth failed on module backup\nrsync error: error starting client-server "
         "protocol (code 5) at main.c(1954) [Receiver=3.5.0]\n",
         "@ERROR: auth failed on module backup"},
        {exited_with(23),
         "rsync: [sender] change_dir \"ann/actual\" (in backup) failed: No such file or "
         "directory (2)\r\nrsync error: some files/attrs were not transferred\r\n",
         "rsync: [sender] change_dir \"ann/actual\" (in backup) failed: No such file or "
         "directory (2)"},
        {exited_with(30), "\n[Receiver] io timeout after 15 seconds -- exiting\nrsync error: timeout\n",
         "[Receiver] io timeout after 15 seconds -- exiting"},
        {exited_with(35), "rsync error: timeout waiting for daemon connection (code 35)\n",
         "rsync error: timeout waiting for daemon connection (code 35)"},
        {exited_with(12), "", "rsync ended with code 12"},
        {killed_by_signal(9), "", "rsync was killed by signal 9"},
        {run_failed_to_start, "", "rsync could not be started"},
        {run_aborted, "anything", "stopped"},
    };
    for (auto& c : cases)
        EXPECT_EQ(listing_failure_reason(c.result, c.errors), c.reason) << c.reason;
}
