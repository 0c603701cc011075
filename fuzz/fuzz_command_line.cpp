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

void check_program_word(const std::string& line)
{
    std::optional<command_words> words = split_command_line(line);
    const std::size_t start = line.find_first_not_of(' ');
    require(words.has_value() == (start != std::string::npos), "only a blank line has no word");
    if (!words)
        return;
    require(!words->program.empty(), "the program word is never empty");
    require(words->program.find(' ') == std::string::npos, "the program word holds no blank");
    const std::string rest = line.substr(start);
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
