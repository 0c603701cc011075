// Fuzz target: the runner's two splits of command-line text, the program word and the
// Windows-style arguments, and their agreement with the argument quoting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exec/command_line.h"
#include "fuzz_support.h"
#include "run/rsync_arguments.h"

namespace {

std::string quoted_and_joined(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        text += quote_argument(argument);
    }
    return text;
}

std::vector<std::string> split_at(const std::string& text, char separator)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// A line whose word opens with a double quote: the program is what stands between the
// quotes, blanks included; without the closing quote the line is flagged (the runner
// never starts such a line) and the program is the rest of it as written.
void check_quoted_program(const std::string& rest, const command_words& words)
{
    const std::size_t close = rest.find('"', 1);
    require(words.unclosed_quote == (close == std::string::npos),
            "a quote that never closes is flagged, and only that");
    if (words.unclosed_quote) {
        require(words.program == rest && !words.parameters,
                "an unclosed quote keeps the rest of the line as the program");
        return;
    }
    require(words.program == rest.substr(1, close - 1), "the program stands between the quotes");
    std::string after = rest.substr(close + 1);
    if (!after.empty() && after[0] == ' ')
        after.erase(0, 1);
    require(words.parameters ? *words.parameters == after && !after.empty() : after.empty(),
            "the parameters follow the closing quote and one blank");
}

void check_program_word(const std::string& line)
{
    std::optional<command_words> words = split_command_line(line);
    const std::size_t start = line.find_first_not_of(' ');
    require(words.has_value() == (start != std::string::npos), "only a blank line has no word");
    if (!words)
        return;
    const std::string rest = line.substr(start);
    if (rest[0] == '"') {
        check_quoted_program(rest, *words);
        return;
    }
    require(!words->unclosed_quote, "only a word that opens with a quote leaves one unclosed");
    require(!words->program.empty(), "an unquoted program word is never empty");
    require(words->program.find(' ') == std::string::npos, "an unquoted program word holds no blank");
    if (words->parameters) {
        require(!words->parameters->empty(), "present parameters are never empty");
        require(rest == words->program + " " + *words->parameters,
                "program, one blank and the parameters give the line back");
    } else {
        require(rest == words->program || rest == words->program + " ",
                "without parameters the line is the word, maybe one blank");
    }
}

void check_arguments(const std::string& text)
{
    std::vector<std::string> arguments = split_parameters(text);
    // Whatever the split found comes back unchanged through the quoting.
    require(split_parameters(quoted_and_joined(arguments)) == arguments,
            "quoted arguments split back into themselves");
    if (text.find('"') == std::string::npos)
        require(arguments == nonempty_pieces(text, " \t"),
                "without quotes, blanks and tabs alone separate");

    // Any texts at all, quoted and joined, split back into the same texts.
    std::vector<std::string> pieces = split_at(text, '\0');
    require(split_parameters(quoted_and_joined(pieces)) == pieces,
            "quote_argument keeps every text one argument");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_program_word(text);
    check_arguments(text);
    return 0;
}
