/*
 * Checks that failed_command_question quotes a failed command whole when it fits in
 * max_question_command_characters and otherwise cuts it to fewer characters plus "...", never
 * splitting a multi-byte character, keeping the question valid UTF-8 and within max_message_bytes.
 */
#include "run/hook_commands.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

// Everything the question holds after the quoted command, starting with the closing quote.
const std::string question_tail =
    "\" failed.\nDo you want to continue with the backup?\n\nPlease, be aware that all "
    "previous commands were already executed.";

// True when the text is well-formed UTF-8 (no check for overlong forms is needed here).
bool valid_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; a stray continuation byte or 0xF8 and above gives 0 and fails.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                              : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if (!utf8_continuation_byte(text[i + k]))
                return false;
        i += length;
    }
    return true;
}

}  // namespace

TEST(FailedCommandQuestion, ShowsShortCommandsWholeAndShortensLongOnesOnWholeCharacters)
{
    std::string exactly(max_question_command_characters, 'x');
    std::string multibyte;
    for (int i = 0; i < 800; ++i)
        multibyte += "\xC5\xBE\xE6\x97\xA5";  // "ž日" 800 times: 4,000 bytes
    struct {
        std::string command;
        std::string shown;
    } cases[] = {
        {"no-such-program --flag", "no-such-program --flag"},
        {exactly, exactly},
        {exactly + "y", std::string(max_question_command_characters - 3, 'x') + "..."},
        {std::string(4118, 'a'), std::string(max_question_command_characters - 3, 'a') + "..."},
        {multibyte, multibyte.substr(0, 117 / 2 * 5 + 2) + "..."},
    };
    for (auto& c : cases) {
        std::string question = failed_command_question(c.command);
        EXPECT_EQ(question, "Executing command \"" + c.shown + question_tail) << c.command.size();
        EXPECT_TRUE(valid_utf8(question));
        EXPECT_LE(question.size(), max_message_bytes);
    }
}
