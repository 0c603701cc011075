/*
 * Checks what a start that runs nothing answers: text, stream and exit code for help, version and
 * wrong usage. It also checks that the usage text, the README and the manual page each name every
 * option word the mode parser knows, so that adding an option without documenting it fails here.
 */
#include "run/answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "test_support.h"

namespace {

// Reads a file below the source tree, whose root QUORVEL_SOURCE_DIR gives at build time.
std::string source_file(const std::string& relative)
{
    return read_text(std::filesystem::path(QUORVEL_SOURCE_DIR) / relative);
}

}  // namespace

TEST(Answers, HelpVersionAndWrongUsage)
{
    // "/?" is the slash form of help.
    mode_answer help = answer_for(decide_mode({"/?"}, {}));
    EXPECT_EQ(help.text, usage_text());
    EXPECT_EQ(help.stream, answer_stream::standard_output);
    EXPECT_EQ(help.code, exit_code::normal);

    mode_answer version = answer_for(decide_mode({"--version"}, {}));
    EXPECT_TRUE(std::regex_match(version.text, std::regex("Quorvel [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.text;
    EXPECT_EQ(version.stream, answer_stream::standard_output);
    EXPECT_EQ(version.code, exit_code::normal);

    // --dry-run outside a restore is reported as an unknown option.
    mode_answer wrong = answer_for(decide_mode({"--silent", "--dry-run"}, {}));
    EXPECT_EQ(wrong.text, "quorvel: unknown option --dry-run\n\n" + usage_text());
    EXPECT_EQ(wrong.stream, answer_stream::standard_error);
    EXPECT_EQ(wrong.code, exit_code::fatal);
}

TEST(Answers, UsageReadmeAndManualPageNameEveryOption)
{
    std::string readme = source_file("README.md");
    std::string manual = source_file("packaging/quorvel.1.in");
    std::vector<std::string> words = known_option_words();
    // Without this check, an empty word list would let the loop pass without testing anything.
    ASSERT_FALSE(words.empty());
    for (const std::string& word : words) {
        EXPECT_NE(usage_text().find(word), std::string::npos) << word;
        // In the README each option must appear in backticks.
        EXPECT_NE(readme.find("`" + word + "`"), std::string::npos) << word;
        // groff writes a dash of an option as "\-".
        EXPECT_NE(manual.find("\\-\\-" + word.substr(2)), std::string::npos) << word;
    }
}
