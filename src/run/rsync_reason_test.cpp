#include "run/rsync_reason.h"

#include <gtest/gtest.h>

namespace {

struct log_line_case {
    const char* line;
    const char* reason;  // nullptr: no reason in this line
};

}  // namespace

// Lines as rsync 3 writes them to its client log, from real runs against a daemon.
TEST(RsyncReason, ErrorLinesOfTheLogGiveTheirWordsOtherLinesNone)
{
    const log_line_case cases[] = {
        {"2026/12/13 09:19:36 [15629] @ERROR: auth failed on module backup",
         "auth failed on module backup"},
        {"2026/12/13 09:19:36 [15633] @ERROR: Unknown module 'nomod'", "Unknown module 'nomod'"},
        {"2026/12/13 09:19:36 [15640] ERROR: module is read only", "module is read only"},
        {"2026/12/13 09:19:55 [16728] @ERROR: max connections (1) reached -- try again later",
         "max connections (1) reached -- try again later"},
        {"2026/12/13 09:19:55 [16736] rsync: [sender] failed to connect to 127.0.0.198 "
         "(127.0.0.198): Connection refused (111)",
         "failed to connect to 127.0.0.198 (127.0.0.198): Connection refused (111)"},
        {"2026/12/13 09:20:10 [17431] [sender] io timeout after 600 seconds -- exiting",
         "io timeout after 600 seconds -- exiting"},
        {"2026/12/13 09:20:05 [17229] rsync: did not see server greeting",
         "did not see server greeting"},
        {"2026/12/13 09:19:36 [15611] rsync: [Receiver] mkdir \"actual/x\" (in backup) failed: "
         "No such file or directory (2)",
         "mkdir \"actual/x\" (in backup) failed: No such file or directory (2)"},
        {"2026/12/13 10:00:00 [1] file has vanished: \"/data/z.txt\"",
         "file has vanished: \"/data/z.txt\""},
        {"2026/12/13 10:00:00 [1] WARNING: big.bin failed verification -- update discarded.",
         "big.bin failed verification -- update discarded."},
        {"2026/12/13 10:00:00 [1] IO error encountered -- skipping file deletion",
         "IO error encountered -- skipping file deletion"},
        // Line ends of a log written on Windows.
        {"2026/12/13 10:00:00 [1] @ERROR: Unknown module 'x'\r", "Unknown module 'x'"},
        // rsync's closing lines only restate the exit code.
        {"2026/12/13 09:19:36 [15629] rsync error: error starting client-server protocol "
         "(code 5) at main.c(1954) [sender=3.5.0]",
         nullptr},
        {"2026/12/13 10:00:00 [1] rsync warning: some files vanished before they could be "
         "transferred (code 24) at main.c(1338) [sender=3.5.0]",
         nullptr},
        // Items, statistics and notes.
        {"2026/12/13 09:19:36 [15611] building file list", nullptr},
        {"2026/12/13 09:19:36 [15611] <f+++++++++ [sender] rsync: ERROR.txt", nullptr},
        {"2026/12/13 09:19:36 [15611] cd+++++++++ @ERROR/", nullptr},
        {"2026/12/13 09:19:36 [15629] sent 0 bytes  received 0 bytes  total size 0", nullptr},
        {"2026/12/13 09:19:36 [15611] *deleting   old.txt", nullptr},
        // Not a line of rsync's own, or only a piece of one.
        {"@ERROR: auth failed on module backup", nullptr},
        {"2026/12/13 09:19:36 @ERROR: no process id", nullptr},
        {"2026/12/13 09:19:36 [] @ERROR: empty process id", nullptr},
        {"2026/12/13 09:19:36 [15629]", nullptr},
        {"", nullptr},
    };
    for (const log_line_case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<std::string_view> message = error_message_of_log_line(c.line);
        if (c.reason == nullptr) {
            EXPECT_FALSE(message.has_value()) << *message;
            continue;
        }
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(shown_reason(*message, "s3cret-Pass"), std::optional<std::string>(c.reason));
    }
}

TEST(RsyncReason, ShownReasonIsOneSafeLineWithoutThePassword)
{
    struct shown_case {
        std::string message;
        std::string password;
        std::optional<std::string> shown;
    };
    const shown_case cases[] = {
        // The password never shows, wherever and however often it stands.
        {"@ERROR: auth failed for user hunter2 with hunter2", "hunter2",
         "auth failed for user **** with ****"},
        {"rsync: no password here", "", "no password here"},
        // Control characters (a garbled server's bytes) and malformed UTF-8 become "?";
        // whole characters stay.
        {"@ERROR: bad\x01\x1b[31m text\x7f", "", "bad??[31m text?"},
        {"@ERROR: caf\xc3\xa9 \xc3\x28 \xff", "", "caf\xc3\xa9 ?( ?"},
        {"@ERROR: line\nbreak\ttab", "", "line?break?tab"},
        // rsync's own escapes of bytes ("\#ooo") are undone before that: a non-ASCII
        // name reads as written, an escaped control character is still "?", and what
        // only looks like an escape stays.
        {"rsync: [Receiver] mkdir \"actual/Docs \xc3\\#211t\xc3\xa9\" (in bk) failed", "",
         "mkdir \"actual/Docs \xc3\x89t\xc3\xa9\" (in bk) failed"},
        {"rsync: a\\#012b \\#41 \\#08x", "", "a?b \\#41 \\#08x"},
        // Nothing left to show.
        {"@ERROR: ", "", std::nullopt},
        {"rsync:   \r\n", "", std::nullopt},
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(shown_reason(c.message, c.password), c.shown);
    }
}

TEST(RsyncReason, LongReasonIsCutOnAWholeCharacter)
{
    std::string message = "@ERROR: " + std::string(max_reason_bytes - 1, 'x') + "\xc3\xa9tail";
    std::optional<std::string> shown = shown_reason(message, "");
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, std::string(max_reason_bytes - 1, 'x'));
}
