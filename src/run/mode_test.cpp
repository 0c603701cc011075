/*
 * Tests decide_mode against tables of argument lists: the flags a backup run gets, the mode each
 * start chooses with its operands and mistake text, and the requests that --restore and --verify
 * carry from their words. Each row is checked on its own, under the POSIX or Windows syntax it
 * names.
 */
#include "run/mode.h"

#include <gtest/gtest.h>

namespace {

// The two syntaxes differ only in whether an unknown "/word" is an option or a path.
constexpr option_syntax posix{.slash_words_are_options = false};
constexpr option_syntax windows{.slash_words_are_options = true};

}  // namespace

// Each row pairs arguments with the three flags expected, all under POSIX syntax. Bare words set
// nothing, and neither do flags after "--" or repeats. The row holding "-silent" and "--silent=1"
// expects every flag off.
TEST(ReadFlags, BothPrefixesInAnyLetterCase)
{
    struct {
        std::vector<std::string> args;
        bool shutdown;
        bool silent;
        bool strict;
    } cases[] = {
        {{}, false, false, false},
        {{"--silent"}, false, true, false},
        {{"--SiLeNt"}, false, true, false},
        {{"/SILENT"}, false, true, false},
        {{"/shutdown"}, true, false, false},
        {{"--ShutDown"}, true, false, false},
        {{"/silent", "--shutdown"}, true, true, false},
        {{"-silent", "silent", "shutdown", "--silent=1"}, false, false, false},
        {{"--silent", "--silent", "other"}, false, true, false},
        {{"--strict"}, false, false, true},
        {{"/STRICT", "--Silent"}, false, true, true},
        {{"strict", "--", "--strict"}, false, false, false},
    };
    // Only the flags are compared here; the mode each row comes to is tested in the next table.
    for (auto& c : cases) {
        run_flags flags = decide_mode(c.args, posix).flags;
        EXPECT_EQ(flags.shutdown_when_finished, c.shutdown);
        EXPECT_EQ(flags.silent_mode, c.silent);
        EXPECT_EQ(flags.strict, c.strict);
    }
}

TEST(DecideMode, EachStartAsksForOneMode)
{
    struct {
        const char* name;
        std::vector<std::string> args;
        // "/? on POSIX" and "/Help" on POSIX find help under either syntax, while "/bogus" is
        // wrong usage only under the Windows syntax.
        option_syntax syntax;
        mode expected;
        // Backup and list rows keep their non-option words. The help, version, wrong-usage,
        // restore and verify rows all expect none, since the restore and verify words go into
        // their requests.
        std::vector<std::string> operands;
        // An empty expected mistake means none. "@" means the mode's reader must have written some
        // text, whose words this table does not fix.
        std::string mistake;
    } cases[] = {
        {"nothing", {}, posix, mode::backup, {}, ""},
        {"flags", {"--silent", "/SHUTDOWN"}, windows, mode::backup, {}, ""},
        {"words are ignored operands", {"backup", "now"}, posix, mode::backup, {"backup", "now"}, ""},
        {"dash and slash alone", {"-", "/"}, windows, mode::backup, {"-", "/"}, ""},
        {"a path on POSIX", {"/home/ann", "/help/me"}, posix, mode::backup, {"/home/ann", "/help/me"}, ""},
        {"an empty argument", {""}, posix, mode::backup, {""}, ""},
        {"help", {"--help"}, posix, mode::help, {}, ""},
        {"help in capitals", {"--HELP"}, windows, mode::help, {}, ""},
        {"help with a slash", {"/Help"}, posix, mode::help, {}, ""},
        {"-h", {"-h"}, posix, mode::help, {}, ""},
        {"-H", {"-H"}, windows, mode::help, {}, ""},
        {"/? on POSIX", {"/?"}, posix, mode::help, {}, ""},
        {"/? on Windows", {"/?"}, windows, mode::help, {}, ""},
        {"version", {"--version"}, posix, mode::version, {}, ""},
        {"version with a slash", {"/VERSION"}, windows, mode::version, {}, ""},
        {"help wins over version", {"--version", "-h"}, posix, mode::help, {}, ""},
        {"help ignores flags and words", {"--silent", "x", "/?"}, posix, mode::help, {}, ""},
        {"version ignores flags", {"--shutdown", "--version"}, posix, mode::version, {}, ""},
        {"unknown long option", {"--bogus"}, posix, mode::wrong_usage, {}, "unknown option --bogus"},
        {"unknown short option", {"-n"}, posix, mode::wrong_usage, {}, "unknown option -n"},
        {"dry run is not an option yet", {"--dry-run"}, posix, mode::wrong_usage, {}, "unknown option --dry-run"},
        {"a flag with a value", {"--silent=1"}, posix, mode::wrong_usage, {}, "unknown option --silent=1"},
        {"a long word after one dash", {"-silent"}, posix, mode::wrong_usage, {}, "unknown option -silent"},
        {"the first unknown one is named", {"--silent", "-x", "--y"}, posix, mode::wrong_usage, {}, "unknown option -x"},
        {"an unknown option beside help", {"--help", "--bogus"}, posix, mode::wrong_usage, {}, "unknown option --bogus"},
        {"a slash word on Windows", {"/bogus"}, windows, mode::wrong_usage, {}, "unknown option /bogus"},
        {"a blank in the option is quoted", {"--no such"}, posix, mode::wrong_usage, {}, "unknown option \"--no such\""},
        {"a control character is escaped", {"-\x1b[2J"}, posix, mode::wrong_usage, {}, "unknown option \"-\\x1B[2J\""},
        {"-- ends the options", {"--", "--help", "-x", "/y"}, windows, mode::backup, {"--help", "-x", "/y"}, ""},
        {"flags before -- count", {"--silent", "--", "--shutdown"}, posix, mode::backup, {"--shutdown"}, ""},
        {"a second -- is an operand", {"--", "--"}, posix, mode::backup, {"--"}, ""},
        {"check", {"--check"}, posix, mode::check, {}, ""},
        {"check with a slash", {"/CHECK"}, windows, mode::check, {}, ""},
        {"list", {"--list"}, posix, mode::list, {}, ""},
        {"list with a label and a path", {"/List", "docs", "a b/c.txt"}, posix, mode::list,
         {"docs", "a b/c.txt"}, ""},
        {"a path with a dash after --", {"--list", "docs", "--", "-x"}, posix, mode::list,
         {"docs", "-x"}, ""},
        {"a mode given twice", {"--list", "/list"}, windows, mode::list, {}, ""},
        {"help wins over a mode", {"--check", "-h"}, posix, mode::help, {}, ""},
        {"two modes", {"--check", "--list"}, posix, mode::wrong_usage, {},
         "--check and --list cannot be given together"},
        {"restore reads the words after it", {"--RESTORE", "docs", "a", "--to", "/tmp/x"}, posix,
         mode::restore, {}, ""},
        {"verify with labels", {"/verify", "docs", "photos"}, windows, mode::verify, {}, ""},
        {"verify alone", {"--verify"}, posix, mode::verify, {}, ""},
        {"help among a restore's words", {"--restore", "docs", "-h"}, posix, mode::help, {}, ""},
        {"a word before restore", {"docs", "--restore"}, posix, mode::wrong_usage, {},
         "docs before --restore: its words go after it"},
        {"restore without a label", {"--restore", "--dry-run"}, posix, mode::wrong_usage, {}, "@"},
        {"a mode before restore", {"--check", "--restore", "docs"}, posix, mode::wrong_usage, {},
         "--check and --restore cannot be given together"},
        {"a mode among verify's words", {"--verify", "--list"}, posix, mode::wrong_usage, {}, "@"},
    };
    // SCOPED_TRACE adds the row's name to every failure message from the checks after it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_request request = decide_mode(c.args, c.syntax);
        EXPECT_EQ(request.chosen, c.expected);
        EXPECT_EQ(request.operands, c.operands);
        if (c.mistake == "@")  // the mode's own reader words it
            EXPECT_FALSE(request.mistake.empty()) << request.mistake;
        else
            EXPECT_EQ(request.mistake, c.mistake);
    }
}

// "/silent" before "/Restore" is a flag, the words after it become the request, and "-" there is a
// path, not an option. Verify labels keep the order given, "b" before "a".
TEST(DecideMode, RestoreAndVerifyGetTheirRequests)
{
    start_request restore =
        decide_mode({"/silent", "/Restore", "docs", "-", "--as-of", "2026-12-13", "--dry-run"}, posix);
    ASSERT_EQ(restore.chosen, mode::restore);
    ASSERT_TRUE(restore.restore.has_value());
    EXPECT_EQ(restore.restore->label, "docs");
    EXPECT_EQ(restore.restore->paths, std::vector<std::string>{"-"});
    EXPECT_TRUE(restore.restore->dry_run);
    EXPECT_FALSE(restore.restore->to.has_value());
    start_request verify = decide_mode({"--verify", "b", "a"}, posix);
    ASSERT_TRUE(verify.verify.has_value());
    EXPECT_EQ(verify.verify->labels, (std::vector<std::string>{"b", "a"}));
}

// The same split as in the flags table, seen through the whole request: "--silent" before "--"
// counts, "--shutdown" after it does not.
TEST(DecideMode, FlagsAfterTheEndOfOptionsAreNotSet)
{
    start_request request = decide_mode({"--silent", "--", "--shutdown"}, posix);
    EXPECT_TRUE(request.flags.silent_mode);
    EXPECT_FALSE(request.flags.shutdown_when_finished);
}
