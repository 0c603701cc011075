/*
 * Table tests of the command-line splitting. Each split_command_line row gives a line with its
 * expected program and parameters, and separate loops cover unclosed quotes and lines without a
 * word. split_parameters is checked row by row against the Microsoft runtime rules. refusal_of is
 * checked against lines on both sides of each length limit, each time given the words that
 * split_command_line produced for the same line.
 */
#include "exec/command_line.h"

#include <gtest/gtest.h>

using args = std::vector<std::string>;

TEST(SplitCommandLine, FirstWordEndsAtTheFirstBlankOnly)
{
    struct {
        std::string line;
        std::string program;
        // Compared as an optional, so a row expecting no parameters also fails when an empty
        // string is set.
        std::optional<std::string> parameters;
    } cases[] = {
        // Nothing after the program but one blank: no parameters. A quoted program runs
        // to its closing quote.
        {"prog", "prog", std::nullopt},
        {"prog ", "prog", std::nullopt},
        {"\tprog", "\tprog", std::nullopt},
        {"\"/opt/my tools/dump\"", "/opt/my tools/dump", std::nullopt},
        {"\"/opt/my tools/dump\" ", "/opt/my tools/dump", std::nullopt},
        // The parameters are everything after the one blank that ends the program.
        {"   prog a b", "prog", "a b"},
        {"prog  -a", "prog", " -a"},
        {"prog a  ", "prog", "a  "},
        {"prog\t-a b", "prog\t-a", "b"},
        {"\"C:\\Program Files\\x.exe\" -q", "C:\\Program Files\\x.exe", "-q"},
        {"  \"/opt/my tools/dump\"  --all \"x y\"", "/opt/my tools/dump", " --all \"x y\""},
        {"\"/opt/a b\"-x y", "/opt/a b", "-x y"},
        {"\"\" a", "", "a"},
        {"x\"a b\" c", "x\"a", "b\" c"},
        {"/bin/x \"a b\" \\\"", "/bin/x", "\"a b\" \\\""},
    };
    for (auto& c : cases) {
        auto words = split_command_line(c.line);
        ASSERT_TRUE(words.has_value()) << c.line;
        EXPECT_EQ(words->program, c.program) << c.line;
        EXPECT_EQ(words->parameters, c.parameters) << c.line;
    }
    // An unclosed program is the rest of the line from its quote on: for the second line the two
    // leading blanks are skipped and the quote is kept.
    for (std::string unclosed : {"\"", "  \"/opt/my tools/dump --all"}) {
        auto words = split_command_line(unclosed);
        ASSERT_TRUE(words.has_value()) << unclosed;
        EXPECT_TRUE(words->unclosed_quote) << unclosed;
        EXPECT_EQ(words->program, unclosed.substr(unclosed.find('"'))) << unclosed;
        EXPECT_FALSE(words->parameters.has_value()) << unclosed;
    }
    // Only a quote that opens the program word counts; one in the parameters is left to
    // split_parameters.
    EXPECT_FALSE(split_command_line("prog \"a").value().unclosed_quote);
    EXPECT_FALSE(split_command_line("").has_value());
    // Blanks alone hold no word, the same as the empty line.
    EXPECT_FALSE(split_command_line("     ").has_value());
}

TEST(SplitParameters, MicrosoftRuntimeRules)
{
    struct {
        std::string text;
        args expected;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a b", {"a", "b"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unclosed a\tb", {"unclosed a\tb"}},
        // Backslashes are literal unless a double quote follows them.
        {"a\\b c\\\\d e\\", {"a\\b", "c\\\\d", "e\\"}},
        {"\\\"a", {"\"a"}},
        {"\\\\\"a b\"", {"\\a b"}},
        {"\\\\\\\"a", {"\\\"a"}},
        {"\"C:\\dir\\\\\" y", {"C:\\dir\\", "y"}},
        {"\"C:\\x\\\" y\"", {"C:\\x\" y"}},
        // "" inside a quoted run is a literal quote and the run goes on.
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"a\"\" b\" c", {"a\" b", "c"}},
        {"\"\"\"", {"\""}},
        // The shape of the rsync argument text: quoted options and paths.
        {"-a --log-file=\"/log/my dir-2009-01-01.log\" \"/home/ann/My Files/\" "
         "ann@host::share/actual/lbl/",
         {"-a", "--log-file=/log/my dir-2009-01-01.log", "/home/ann/My Files/",
          "ann@host::share/actual/lbl/"}},
        {"\xC3\xA9 \"\xFF\xFE\"", {"\xC3\xA9", "\xFF\xFE"}},
    };
    // Each row prints its text on failure, so the failing row can be told apart.
    for (auto& c : cases)
        EXPECT_EQ(split_parameters(c.text), c.expected) << c.text;
}

TEST(CommandRefusal, TooLongOrUnclosedLinesAreRefusedNeverCut)
{
    struct {
        std::string line;
        command_refusal refusal;
    } cases[] = {
        {"backup.sh --all", command_refusal::none},
        {"\"C:\\Program Files\\x.exe\" a", command_refusal::none},
        {"x " + std::string(4093, 'a'), command_refusal::none},
        {"x " + std::string(4094, 'a'), command_refusal::line_too_long},
        {std::string(261, 'p'), command_refusal::program_too_long},
        {std::string(260, 'p'), command_refusal::none},
        {"\"unclosed program a b", command_refusal::unclosed_quote},
    };
    // "x " plus 4093 bytes is 4095, exactly the limit, and 4094 bytes make 4096; a word of 260
    // bytes is allowed and one of 261 is refused. The printed line is cut to 40 bytes.
    for (auto& c : cases)
        EXPECT_EQ(refusal_of(c.line, *split_command_line(c.line)), c.refusal) << c.line.substr(0, 40);
}
