/*
 * Checks the exit table from several sides. Every exit code is reached by a reason or by one of
 * the two ways out that have no entry, and reason texts are distinct with "%s" as their only "%".
 * Fixed texts keep their codes, a detail goes in verbatim and the result is cut on whole
 * characters. The README and manual page list exactly the program's codes, read from the source
 * tree and cut to their exit-code sections.
 */
#include "run/exit_codes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "test_support.h"

namespace {

// The set that the reached codes and both documents' lists must equal.
std::set<int> codes_of_the_program()
{
    std::set<int> codes;
    for (exit_code code : all_exit_codes)
        codes.insert(exit_status(code));
    return codes;
}

std::string source_file(const std::string& relative)
{
    return read_text(std::filesystem::path(QUORVEL_SOURCE_DIR) / relative);
}

// The text from the line that is the heading to the next line starting with the next
// heading's marker.
std::string section(const std::string& text, const std::string& heading, const std::string& next)
{
    std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return std::string();
    // Skips the leading newline, the heading and its newline: for "## Exit codes" (13 characters)
    // found at p, the section starts at p + 15.
    start += heading.size() + 2;
    std::size_t end = text.find("\n" + next, start);
    // Without a following heading the section runs to the end of the text.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The numbers that the pattern's first group matches in the text.
std::set<int> numbers_matching(const std::string& text, const std::regex& pattern)
{
    std::set<int> numbers;
    for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i)
        numbers.insert(std::stoi((*i)[1].str()));
    return numbers;
}

}  // namespace

TEST(ExitReasons, EveryCodeHasAReasonAndEveryTextIsDistinct)
{
    // Seeded with the two codes that no exit_reasons entry carries, so the final comparison still
    // covers them.
    std::set<int> reached = {
        exit_status(exit_code::normal),           // exit_normally, no text
        exit_status(exit_code::needs_attention),  // a mode's findings are its text; a strict run
    };
    std::set<std::string> texts;
    for (const exit_reason_entry& entry : exit_reasons) {
        reached.insert(exit_status(entry.code));
        // A false second member means an earlier entry had the same text.
        EXPECT_TRUE(texts.insert(entry.text).second) << entry.text;
        // A detail goes in only where "%s" stands; no other "%" is in a text.
        std::string text = entry.text;
        std::size_t percent = text.find('%');
        if (percent != std::string::npos) {
            EXPECT_EQ(text.compare(percent, 2, "%s"), 0) << text;
            EXPECT_EQ(text.find('%', percent + 1), std::string::npos) << text;
        }
    }
    // Equality fails both for a code no way out reaches and for an entry whose code is missing
    // from all_exit_codes.
    EXPECT_EQ(reached, codes_of_the_program());
}

TEST(ExitReasons, FixedTextsAndTheirCodes)
{
    struct {
        exit_reason reason;
        // Plain numbers, so renumbering an exit_code breaks this test.
        int code;
        std::string text;
    } cases[] = {
        {exit_reason::user_abort, 2, "User abort."},
        {exit_reason::shutdown_canceled, 3, "Shutdown canceled by user."},
        {exit_reason::unsupported_os, 10, "This application needs at least Windows 2000."},
        {exit_reason::no_privileges, 11, "Can't elevate privileges!"},
        {exit_reason::no_config_file, 1, "Neviem najst konfiguracny subor!"},
        {exit_reason::shutdown_failed, 1, "Failed to initiate shutdown!"},
        {exit_reason::no_gfx_mode, 1, "Can't open GFX mode!"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(exit_status(exit_reason_entry_of(c.reason).code), c.code) << c.text;
        // These texts have no "%s", so the detail must vanish.
        EXPECT_EQ(exit_reason_text(c.reason, "ignored"), c.text);
    }
}

TEST(ExitReasons, TheDetailGoesInAsItStandsAndTheTextIsCut)
{
    // Only the table's "%s" is replaced; the "%", "%s" and "%d" inside the detail stay literal.
    EXPECT_EQ(exit_reason_text(exit_reason::no_log_dir, "/home/100% %s %d"),
              "Can't create log directory!\nTried: /home/100% %s %d");
    EXPECT_EQ(exit_reason_text(exit_reason::no_config_dir, ""), "Can't open user config directory!\nTried: ");

    // 4095 bytes at most, never ending inside a character.
    std::string long_path;
    // 2500 two-byte characters, 5000 bytes, well past the limit.
    while (long_path.size() < 5000)
        long_path += "\xC5\xBE";  // ž
    std::string text = exit_reason_text(exit_reason::no_log_file, long_path);
    const std::string head = "Cannot write to log file!\nTried: ";
    ASSERT_LE(text.size(), 4095u);
    // One byte below the limit is allowed, in case the last character would otherwise be split.
    EXPECT_GE(text.size(), 4094u);
    EXPECT_EQ(text.compare(0, head.size(), head), 0);
    // An even byte count after the head means no two-byte character was split.
    EXPECT_EQ((text.size() - head.size()) % 2, 0u);
}

TEST(ExitCodeDocumentation, ReadmeAndManualPageListExactlyTheProgramsCodes)
{
    std::string readme = section(source_file("README.md"), "## Exit codes", "## ");
    ASSERT_FALSE(readme.empty());
    // Counts the numbers in table rows starting "| n |".
    EXPECT_EQ(numbers_matching(readme, std::regex(R"(\n\| (\d+) \|)")), codes_of_the_program());

    std::string manual = section(source_file("packaging/quorvel.1.in"), ".SH \"EXIT STATUS\"", ".SH");
    ASSERT_FALSE(manual.empty());
    // Each code is an entry of a ".TP" line followed by ".B n".
    EXPECT_EQ(numbers_matching(manual, std::regex(R"(\.TP\n\.B (\d+)\n)")), codes_of_the_program());
}
